#!/usr/bin/env python3
"""Writes src/<folder>/texts.h: the program's own Japanese texts as Shift-JIS
byte strings, each with its readable form beside it, in the folder that uses them. Run after changing the
table below; the header is committed."""
import pathlib

# Each folder's texts go into that folder's texts.h, so that no code reaches
# into a folder above its own for a string.
TEXTS = {
    # Start-up and main sequence
    "frame": [
        ("NotEnoughMemoryText", "メモリーが足りません。"),
        # The index ran full: the size that would hold the log follows the advice
        ("MapFullText", "ログ管理テーブルの大きさが不足しています。"),
        ("MapFullAdviceText", "ログ管理テーブルを広げるメモリーが足りません。"),
    ],
    # The words the screens call the entry kinds by, in the order of their numbers
    "logstore": [
        ("LogStartKind", "ログの先頭"),
        ("LoginKind", "ログイン"),
        ("ServiceMoveWord", "サービス移動"),
        ("MailWord", "電子メール"),
        ("AnnouncementsWord", "お知らせ"),
        ("ConferenceRoomWord", "会議室"),
        ("PatioWord", "パティオ"),
        ("BulletinBoardWord", "掲示板"),
        ("DataLibraryWord", "データライブラリ"),
        ("HomePartyWord", "ホームパーティ"),
        ("OtherServiceKind", "その他のサービス"),
        ("LogoutKind", "ログアウト"),
        ("RoomHeaderKind", "会議室の見出し"),
        ("ForumMessageKind", "発言"),
        ("MailMessageKind", "メール"),
        ("HomePartyMessageKind", "ホームパーティの発言"),
        ("BulletinMessageKind", "掲示板の発言"),
        ("PostCommentWord", "発言／コメント"),
        ("EndOfLogKind", "ログの終わり"),
        ("LoginNoticeKind", "ログイン時のお知らせ"),
    ],
    # Settings and key map files
    "settings": [
        ("SettingsUnreadableText", "設定ファイルが読み出せません。"),
        ("KeyMapUnreadableText", "キーマップが読み出せません。"),
    ],
    "analysis": [
        # Analysis pass
        ("AnalysisStartText", "ログの解析中...(解析エンジン Version 1.53)"),
        ("AnalysisEndText", "解析終了"),
        # The progress line on a terminal: share read, speed, entries so far
        ("ProgressReadText", "読込 "),
        ("ProgressEntriesText", "エントリ "),
        ("ProgressCountText", " 件"),
        ("AnnouncementsAreaText", "- お知らせ -"),
        ("PatioAreaText", "- PATIO -"),
        ("BulletinAreaText", "- 掲示板 -"),
        ("HomePartyAreaText", "- HomeParty -"),
        # Line classifier and header recognisers
        ("FullWidthPrompt", "＞"),
        ("WelcomeText", "ようこそNIFTY"),
        ("WelcomeTailDash", "-Serveへ"),
        ("WelcomeTailSpace", " SERVEへ"),
        ("MailTitleText", "    題名："),
        ("RoomBannerText", "－会議室"),
        ("FullWidthDash", "－"),
        ("UnreadText", "未読 "),
        ("MessageCountText", "発言数 "),
        # The end of a comment's second line: 21へのコメント
        ("CommentMarkText", "へのコメント"),
    ],
    # Title rows
    "browser": [
        ("FullWidthLess", "＜"),
        ("NumberText", "番号　"),
        ("FilledMarker", "■■■ "),
        ("HollowMarker", "□□□ "),
        ("LoginBanner", "＝＝＝ ログイン   ＝＝＝"),
        ("LogoutBanner", "＝＝＝ ログアウト ＝＝＝"),
        # The notice of a window too narrow for the screen
        ("NarrowWindowText", "画面の幅を80桁以上にして下さい"),
        # Key names of the help page
        ("UpKeyName", "↑"),
        ("DownKeyName", "↓"),
        ("LeftKeyName", "←"),
        ("RightKeyName", "→"),
        # Help page
        ("TitleHelpHeading", "キー操作（見出し一覧）"),
        ("ContentsHelpHeading", "キー操作（本文）"),
        ("HelpCloseText", "何かキーを押すと戻ります"),
        ("HelpMoreText", "何かキーを押すと次の頁へ"),
        ("BarUpWords", "バーを1行上へ"),
        ("BarDownWords", "バーを1行下へ"),
        ("LineBackWords", "1行戻る"),
        ("LineOnWords", "1行進む"),
        ("PageBackWords", "前の頁"),
        ("PageOnWords", "次の頁"),
        ("NextEntryWords", "次の項目"),
        ("PrevEntryWords", "前の項目"),
        ("FirstEntryWords", "先頭の項目へ"),
        ("LastEntryWords", "ログの末尾へ"),
        ("FirstPageWords", "項目の最初の頁"),
        ("LastPageWords", "項目の最後の頁"),
        ("NextUnreadWords", "次の未読の発言へ"),
        ("NextMarkedWords", "次の印付きの項目へ"),
        ("PrevMarkedWords", "前の印付きの項目へ"),
        ("ReplyMarkWords", "返信マーク(#)を付ける／外す"),
        ("BangMarkWords", "！マークを付ける／外す"),
        ("AtMarkWords", "＠マークを付ける／外す"),
        ("ClearMarksWords", "すべてのマークを消す"),
        ("ClearWrittenWords", "「書き込み済み」をすべて消す"),
        ("OpenWords", "本文を読む"),
        ("BackToListWords", "一覧へ戻る"),
        ("OutlineWords", "見出しだけの表示と切り替え"),
        ("SearchForwardWords", "前方へ検索"),
        ("SearchBackwardWords", "後方へ検索"),
        ("SearchAgainWords", "同じ向きに再検索"),
        ("SearchReverseWords", "逆向きに再検索"),
        ("FollowCommentWords", "コメント先の発言へ"),
        ("BackWords", "跳ぶ前の場所へ戻る"),
        ("ReloadWords", "ログの追加分を読む"),
        ("NextReplyWords", "この発言への次の返答へ"),
        ("HelpWords", "このヘルプ"),
        ("RedrawWords", "画面を描き直す"),
        ("SuspendWords", "一時停止(シェルへ)"),
        ("StatusRowWords", "状態行の表示と切り替え"),
        ("PipeWords", "本文をコマンドに渡す(パイプ)"),
        ("SaveWords", "本文をファイルに保存(追記)"),
        ("CopyWords", "本文をクリップボードにコピー"),
        ("LeaveWords", "終わる(返信の下書きを書く)"),
        ("NothingWords", "何もしない"),
        # Status row
        ("ListViewWord", "一覧"),
        ("ContentsViewWord", "本文"),
        ("PendingReplyWord", "返信予定"),
        ("WrittenReplyWord", "返信済"),
        ("OutlineModeWord", "見出しのみ"),
        ("LinesWord", "行"),
        # Jumps, search and reload: the bottom row
        ("NotFoundText", "見つかりません"),
        ("NoPatternText", "検索する文字列がありません"),
        ("BackEmptyText", "これ以上戻れません"),
        ("AnalysingText", "ログの解析中..."),
        ("NewEntriesText", "新しいエントリ "),
        ("CountUnitText", " 件"),
        ("ReloadMapFullText", "ログ管理テーブルが一杯です。続きは読めません"),
        ("ReloadTooLargeText", "ログが 4 GiB に達しました。続きは読めません"),
        ("LogReplacedText", "ログが置き換えられました。次に起動したときに読み直します"),
        ("MapNotSavedText", "マップファイルを保存できません: "),
        # Pipe, save and copy: the bottom row, and the line after a command
        ("NoTextText", "この行には本文がありません"),
        ("SavePromptText", "保存するファイル: "),
        ("PressKeyText", "何かキーを押すと quv に戻ります"),
        ("CommandNotRunText", "コマンドを実行できません: "),
        ("CommandStatusText", "コマンドの終了ステータス "),
        ("CommandSignalText", "コマンドがシグナルで終わりました: "),
        # 12 行を demo-10.txt に追記しました
        ("SavedLinesText", " 行を "),
        ("SavedEndText", " に追記しました"),
        ("SaveFailedText", "保存できません: "),
        ("SaveRefusedText", "そこには保存できません(ログ・マップ・quv のファイル)"),
        # 12 行 (345 バイト) をクリップボードに送りました
        ("CopiedLinesText", " 行 ("),
        ("CopiedBytesText", " バイト) をクリップボードに送りました"),
        ("CopiedPartText", "長すぎるので先頭の "),
        # The shelf: its help, its heading row, its rows and its notices
        ("ShelfHelpHeading", "キー操作（ログの棚）"),
        ("FirstLogWords", "最初のログへ"),
        ("LastLogWords", "最後のログへ"),
        ("NextUnreadLogWords", "次の未読のあるログへ"),
        ("OpenLogWords", "ログの見出し一覧を開く"),
        ("SearchLogsForwardWords", "バーのログから後ろのログを検索"),
        ("SearchLogsBackwardWords", "バーより前のログを後ろから検索"),
        ("LeaveShelfWords", "終わる"),
        ("BackToShelfWords", "棚へ戻る(返信の下書きを書く)"),
        ("ShelfViewWord", "棚"),
        ("ShelfLogHeading", "ログ"),
        ("ShelfFirstHeading", "最初"),
        ("ShelfLastHeading", "最後"),
        ("ShelfEntriesHeading", "項目"),
        ("ShelfMessagesHeading", "発言"),
        ("ShelfUnreadHeading", "未読"),
        ("ShelfMarkedHeading", "印付き"),
        ("LogInUseText", "使用中(ほかの quv が開いています)"),
        ("LogUnreadableText", "読めません: "),
        ("OpeningLogText", "ログを開いています: "),
        ("SearchingLogText", "検索中: "),
        ("MovedToLogText", "ログを移りました: "),
        ("NoUnreadLogText", "未読のあるログはありません"),
    ],
    # Pad file naming
    "pad": [
        ("ConversionFileText", "変換ファイル("),
        ("ConversionUnreadableText", ")が読み出せません。"),
        # The line on leaving, one per pad file: 返信の下書き 3 件を quv.PAD に書きました
        ("DraftsWrittenText", "返信の下書き "),
        ("DraftsWrittenToText", " 件を "),
        ("DraftsWrittenEndText", " に書きました"),
        # ... and after it, when some of them hold the placeholder of an owner
        # the log never gave: （うち 1 件は ???????? をオーナーの ID に直して下さい）
        ("DraftsNeedingHandText", "（うち "),
        ("DraftsNeedingHandEndText", " 件は ???????? をオーナーの ID に直して下さい）"),
        # A pad that holds drafts in another encoding than the log's is not mixed:
        # quv.PAD には sjis の下書きがあるので、utf-8 の下書きは quv.utf-8.PAD に書きます
        ("PadHoldsText", " には "),
        ("PadHoldsEncodingText", " の下書きがあるので、"),
        ("PadDraftsGoText", " の下書きは "),
        ("PadDraftsGoEndText", " に書きます"),
    ],
}


def escape(data: bytes) -> str:
    return "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\?' else "\\x%02x" % b
                   for b in data)


def literal(data: bytes) -> str:
    # Split after every hex escape that a hex digit follows, so that "\x82" "A"
    # never reads as "\x82A".
    parts, current = [], ""
    for b in data:
        piece = escape(bytes([b]))
        if current.endswith(tuple("0123456789abcdef")) and "\\x" in current[-4:] \
                and piece[0] in "0123456789abcdefABCDEF":
            parts.append(current)
            current = ""
        current += piece
    parts.append(current)
    return " ".join('"%s"' % p for p in parts)


OWNERS = {
    "frame": "start-up",
    "logstore": "log store's table of kinds",
    "settings": "settings and key map readers",
    "analysis": "analysis pass, line classifier and header recognisers",
    "browser": "browser's screens",
    "pad": "pad writer",
}

src = pathlib.Path(__file__).resolve().parent.parent / "src"
for folder, texts in TEXTS.items():
    lines = [
        "// The Japanese texts of the %s, as the Shift-JIS bytes it" % OWNERS[folder],
        "// prints, shows and compares. Generated by tools/make_texts.py from the",
        "// readable forms in the comments; edit the table there, not this file.",
        "#pragma once",
        "",
    ]
    for name, text in texts:
        lines.append("/// %s" % text)
        lines.append("inline constexpr char %s[] = %s;" % (name, literal(text.encode("cp932"))))
    (src / folder / "texts.h").write_text("\n".join(lines) + "\n")
