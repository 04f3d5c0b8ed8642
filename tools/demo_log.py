"""The demo log: two invented connections to the service, in readable form.

Every name, member ID, forum and text here is made up. Header lines are built
by the functions below so that their fields stand at the columns the analysis
looks at; tests/analysis/demo_log_test.cpp checks that the analysis gives the
sequence of entry kinds written here.
"""

KAIDO = "FKAIDO"  # forum of the first connection
PANYA = "FPANYA"  # forum of the second connection
ME = "KAD01234"   # the member who captured the log


def sjis_len(text):
    return len(text.encode("cp932"))


def pad(text, width, fill=" "):
    """text followed by fill up to width bytes (fill may be a full-width space)."""
    while sjis_len(text) + sjis_len(fill) <= width:
        text += fill
    return text + " " * (width - sjis_len(text))


def notice(number, date, text):
    return " " + "%3d" % number + "  " + date + "   " + text


def room_header(forum, room, title, date, width=64):
    head = "- " + (forum + " " if forum else "") + "MES(%2d):" % room + title
    return pad(head, width - 11) + " " + date + " -"


def room_banner(room, title, count, unread):
    return "－会議室%2d %s  発言数 :%d  未読 :%d －" % (room, title, count, unread)


def forum_short(number, total, member, name, subject):
    return "%03d/%03d   %s  %s  %s" % (number, total, member, pad(name, 16, "　"), subject)


def forum_long(number, total, member, name, subject):
    return "%05d/%05d %s  %s %s" % (number, total, member, pad(name, 16, "　"), subject)


def second_line(room, date, time, comment_to=None):
    line = "(%02d)   %s %s" % (room, date, time)
    return line + ("   %dへのコメント" % comment_to if comment_to else "")


def mail_line(number, name, member, date, time):
    return "%2d  %s  %s%s%s %s" % (number, pad(name, 16, "　"), member, " " * 10, date, time)


def mail_line_short(number, name, member, month_day):
    return "%2d  %s  %s  %s  既読" % (number, pad(name, 16, "　"), member, month_day)


def mail_title(subject):
    return "    題名：" + subject


def sent_divider(date, time):
    return pad("---/ Sent mail /---------------------/ %s %s " % (date, time), 73, "-")


def home_party(number, date, time, member, name, subject):
    return "%03d  [%s %s]  %s      %s  %s" % (number, date, time, member, name, subject)


def bulletin(number, member, month, day, time, subject):
    return "%3d   %s  %2d/%02d %s   %s" % (number, member, month, day, time, subject)


def patio_row(number, owner, date, name):
    return pad("%2d    %s   %s" % (number, owner, date), 28) + name


# Each item is a line, or a (kind, line) pair for a line that opens an entry.
# make_data.py prints these kinds in order; the demo log test holds the same sequence.
FIRST = [
    "ATZ",
    "OK",
    "ATDT 03-0000-0000",
    "CONNECT 14400/ARQ/V42BIS",
    "",
    "User-ID: " + ME,
    "Password:",
    ("Login", "ようこそNIFTY-Serveへ"),
    "",
    "前回の利用は 96/03/05 22:41 でした。",
    "",
    "--- 新しいお知らせ ---",
    ("LoginNotice", notice(3, "96/03/07", "春の料金改定のご案内")),
    ("LoginNotice", notice(2, "96/03/06", "新フォーラム「パン作りフォーラム」開設")),
    ("LoginNotice", notice(1, "96/03/01", "システム保守のお知らせ(3月10日深夜)")),
    "",
    "＞",
    ("Announcements", "＞ANN"),
    "",
    "お知らせ  96/03/07",
    "",
    "　３月10日（日）の午前２時から５時まで、システムの保守のため",
    "サービスを休止します。ご迷惑をおかけしますが、よろしくお願いします。",
    "",
    ("ServiceMove", "＞GO " + KAIDO),
    "",
    "＜街道と旅のフォーラム＞ " + KAIDO,
    "シスオペ：宿場 番頭（KDS00310）",
    "",
    "　旧い街道を歩く人、調べる人、語る人のためのフォーラムです。",
    "　会議室の案内は MES、データライブラリは LIB でどうぞ。",
    "",
    "FORUM>",
    ("ConferenceRoom", "FORUM>MES 3"),
    ("RoomHeader", room_header(KAIDO, 3, "東海道を歩く", "96/03/07")),
    "",
    ("ForumMessage", forum_short(21, 24, "TRM45120", "旅がらす", "品川から川崎まで")),
    second_line(3, "96/03/06", "20:14"),
    "　先週の日曜日、品川から川崎まで歩いてきました。",
    "八ツ山橋を渡ったあたりから急に旧道らしくなって、",
    "昔の宿場の雰囲気が少し残っているのがうれしかったです。",
    "　次は川崎から神奈川宿までの予定です。",
    "",
    ("ForumMessage", forum_short(22, 24, "HJK30877", "ちどり", "Re:品川から川崎まで")),
    second_line(3, "96/03/06", "23:02", 21),
    "旅がらすさん、こんばんは。",
    ">八ツ山橋を渡ったあたりから急に旧道らしくなって",
    "あのあたりは道幅が昔のままなので、歩いていて楽しいですね。",
    "六郷の渡しの跡もお忘れなく。",
    "",
    ("ForumMessage", forum_short(23, 24, "NWS62203", "街道おやじ", "宿場の地図を作りました")),
    second_line(3, "96/03/07", "07:45"),
    "　東海道の宿場ごとの略図を作ってみました。",
    "本陣と脇本陣、高札場の位置を書き込んであります。",
    "データライブラリの１番に登録しましたので、よろしければどうぞ。",
    "間違いを見つけたら教えて下さい。",
    "",
    ("ForumMessage", forum_short(24, 24, "BQE11458", "こまどり", "箱根越えの服装")),
    second_line(3, "96/03/07", "19:30"),
    "　来月、箱根の旧街道の石畳を歩くつもりです。",
    "雨の後はかなり滑ると聞きました。靴は何がよいでしょうか。",
    "経験のある方、教えていただけるとうれしいです。",
    "",
    "FORUM>",
    ("PostComment", "FORUM>RE 23"),
    "題名：Re:宿場の地図を作りました",
    "本文を入力して下さい(終わりは /E)",
    "街道おやじさん、地図をありがとうございます。",
    "さっそく印刷して次の散歩に持っていきます。",
    "/E",
    "発言番号 25 で登録しました。",
    "",
    ("DataLibrary", "FORUM>LIB 1"),
    "",
    "データライブラリ 1  街道の地図と資料",
    "",
    " 番号  ＩＤ       登録日    大きさ  名前",
    "   12  NWS62203  96/03/07   18342  東海道宿場略図",
    "   11  TRM45120  96/02/20    5120  中山道の一里塚一覧",
    "",
    "LIB>E",
    "",
    ("ConferenceRoom", "FORUM>MES 5"),
    room_banner(5, "街道の食べ物", 9, 2),
    "",
    ("ForumMessage", forum_short(8, 9, "YSA70316", "焼き団子", "追分の名物")),
    second_line(5, "96/03/05", "12:08"),
    "　追分宿の近くで食べたお団子がとてもおいしかったです。",
    "甘辛いたれで、歩き疲れたときにはちょうどよい味でした。",
    "",
    ("ForumMessage", forum_short(9, 9, "GDX53089", "茶屋の娘", "Re:追分の名物")),
    second_line(5, "96/03/07", "21:55", 8),
    "焼き団子さん、はじめまして。",
    "そのお店、峠の茶屋の流れをくむお店だそうですよ。",
    "春になるとよもぎ団子も出るそうです。",
    "",
    ("PostComment", "FORUM>COM"),
    "シスオペへのコメントを入力して下さい(終わりは /E)",
    "番頭さん、地図のデータをライブラリに入れていただきありがとうございました。",
    "/E",
    "",
    "FORUM>TOP",
    "＞",
    ("Mail", "＞GO MAIL"),
    "",
    "新しいメールが 2 通あります。",
    "MAIL>REA",
    "",
    ("MailMessage", mail_line(2, "ちどり", "HJK30877", "96/03/07", "22:18")),
    mail_title("六郷の渡しの資料"),
    "",
    "こんばんは、ちどりです。",
    "先日の会議室でお話しした六郷の渡しの資料、",
    "図書館で見つけたので、今度コピーをお送りしますね。",
    "",
    ("MailMessage", mail_line(1, "街道おやじ", "NWS62203", "96/03/06", "09:02")),
    mail_title("Re:Re:オフ会の件"),
    "",
    "おはようございます。",
    "オフ会は４月の第２土曜日、日本橋の集合で決まりました。",
    "参加できるかどうか、また知らせて下さい。",
    "",
    ("Logout", "MAIL>BYE"),
    "",
    "ご利用ありがとうございました。",
    "接続時間  0:42",
    "",
    "NO CARRIER",
    "",
]

SECOND = [
    "ATDT 03-0000-0000",
    "CONNECT 28800/ARQ/V42BIS",
    "",
    "User-ID: " + ME,
    "Password:",
    ("Login", "ようこそNIFTY SERVEへ"),
    "",
    "前回の利用は 96/03/07 22:58 でした。",
    "",
    "--- 新しいお知らせ ---",
    ("LoginNotice", notice(5, "96/03/08", "会議室の新しい読み方のご案内")),
    ("LoginNotice", notice(4, "96/03/08", "ホームパーティの会員数が１万を超えました")),
    "",
    ("BulletinBoard", "＞BUL"),
    "",
    "電子掲示板",
    "BBS>REA",
    "",
    ("BulletinMessage", bulletin(15, "MCW28841", 3, 8, "08:12", "古い道中記を譲ります")),
    "　江戸時代の道中記の復刻版を三冊、お譲りします。",
    "ご希望の方はメールで連絡して下さい。",
    "",
    ("BulletinMessage", bulletin(14, "YSA70316", 3, 7, "23:40", "手作り地図の会 会員募集")),
    "　昔の地図を手で写して楽しむ会です。月に一度集まっています。",
    "",
    ("BulletinMessage", bulletin(13, "TRM45120", 3, 7, "10:05", "万歩計を探しています")),
    "　歩数だけでなく距離も出る万歩計を探しています。",
    "おすすめがあれば教えて下さい。",
    "",
    "BBS>E",
    "＞",
    ("HomeParty", "＞GO HP"),
    "",
    "ホームパーティ",
    "参加しているホームパーティ  1",
    "  KLM20931  星空観察の部屋",
    ("HomeParty", "HP>MOVE KLM20931"),
    "",
    "星を見るのが好きな人の集まりです。  オーナー KLM20931",
    "＊＊ 星空観察の部屋 ＊＊  新しい書き込み 3",
    "HP>REA",
    "",
    ("HomePartyMessage", home_party(1, "96/03/06", "21:10", "KLM20931", "星見", "今月の観望会")),
    "　今月の観望会は20日の夜、いつもの高原の駐車場です。",
    "雨のときは中止にします。",
    "",
    ("HomePartyMessage", home_party(2, "96/03/07", "22:31", "BQE11458", "こまどり", "Re:今月の観望会")),
    "参加します。双眼鏡を持っていきます。",
    "",
    ("HomePartyMessage", home_party(3, "96/03/08", "07:55", "HJK30877", "ちどり", "彗星が見えました")),
    "　今朝の明け方、東の空に彗星が見えました。",
    "尾が思ったより長くて、びっくりしました。",
    "",
    "HP>TOP",
    "＞",
    ("Patio", "＞GO PATIO"),
    "",
    "パティオ",
    "番号　オーナー　　　開設日　　　名前",
    patio_row(1, "PQR04521", "96/01/20", "台所の実験室"),
    "",
    "移動するパティオのオーナーのＩＤを入力して下さい",
    "：PQR04521",
    "",
    "台所の実験室へようこそ",
    "PATIO(R)>",
    ("ConferenceRoom", "PATIO(R)>MES 1"),
    ("RoomHeader", room_header("", 1, "台所の実験室 雑談", "96/03/08")),
    "",
    ("ForumMessage", forum_long(4, 5, "PQR04521", "こむぎ", "天然酵母の起こし方")),
    second_line(1, "96/03/07", "20:03"),
    "　干しぶどうで酵母を起こしてみました。",
    "一週間ほどで瓶の中がしゅわしゅわしてきます。",
    "",
    ("ForumMessage", forum_long(5, 5, "GDX53089", "茶屋の娘", "Re:天然酵母の起こし方")),
    second_line(1, "96/03/08", "06:47", 4),
    "こむぎさん、私もやってみます。",
    "瓶は煮沸したほうがよいのでしょうか。",
    "",
    ("PostComment", "PATIO(R)>SAY"),
    "メッセージを入力して下さい",
    "こむぎさん、今度の日曜日にお店に寄ります。",
    "/E",
    "",
    ("ServiceMove", "PATIO(R)>GO " + PANYA),
    "",
    "＜パン作りフォーラム＞ " + PANYA,
    "シスオペ：粉屋 三代目（PNY00022）",
    "",
    "　パンを焼く人、食べる人、みんなのフォーラムです。",
    "",
    ("ConferenceRoom", "FORUM>MES"),
    ("RoomHeader", room_header(PANYA, 1, "はじめての人の会議室", "96/03/08")),
    "",
    ("ForumMessage", forum_short(5, 6, "YSA70316", "焼き団子", "はじめまして")),
    second_line(1, "96/03/07", "18:20"),
    "　はじめまして。街道フォーラムから来ました。",
    "パンはまだ焼いたことがありませんが、よろしくお願いします。",
    "",
    ("ForumMessage", forum_short(6, 6, "PQR04521", "こむぎ", "Re:はじめまして")),
    second_line(1, "96/03/08", "07:02", 5),
    "焼き団子さん、ようこそ。",
    "最初はフランスパンより食パンのほうが失敗が少ないですよ。",
    "",
    ("RoomHeader", room_header(PANYA, 2, "生地と発酵", "96/03/08")),
    "",
    ("ForumMessage", forum_short(12, 12, "BQE11458", "こまどり", "冬の二次発酵")),
    second_line(2, "96/03/08", "00:15"),
    "　寒い台所だと二次発酵がなかなか進みません。",
    "皆さんはどうしていますか。",
    "",
    "FORUM>#31,33",
    "",
    ("ForumMessage", forum_short(31, 33, "MCW28841", "石窯", "石窯を作りました")),
    second_line(4, "96/03/02", "15:40"),
    "　庭に小さな石窯を作りました。ピザが二分で焼けます。",
    "",
    ("ForumMessage", forum_short(33, 33, "HJK30877", "ちどり", "Re:石窯を作りました")),
    second_line(4, "96/03/08", "07:30", 31),
    "うらやましいです。写真をライブラリに登録して下さい。",
    "",
    "FORUM>TOP",
    "＞",
    ("OtherService", "＞OPT"),
    "",
    "各種設定",
    " 1 画面の行数       24",
    " 2 会議室の読み方   新着のみ",
    "番号を入力して下さい(終わりは E)：E",
    "",
    ("Mail", "＞MAIL"),
    "",
    "新しいメールが 1 通あります。",
    "MAIL>REA",
    "",
    ("MailMessage", mail_line_short(3, "こまどり", "BQE11458", "03/08")),
    mail_title("箱根の石畳"),
    "",
    "こまどりです。会議室では書ききれなかったので、メールで。",
    "来月の箱根、よろしければご一緒しませんか。",
    "",
    "MAIL>WRITE BQE11458",
    "題名：Re:箱根の石畳",
    "本文を入力して下さい(終わりは /E)",
    "ぜひご一緒させて下さい。日にちはお任せします。",
    "/E",
    "送信しました。",
    "",
    "MAIL>SENT",
    ("MailMessage", sent_divider("96/03/08", "08:40")),
    "宛先：BQE11458  題名：Re:箱根の石畳",
    "ぜひご一緒させて下さい。日にちはお任せします。",
    "",
    ("Logout", "MAIL>BYE"),
    "",
    "ご利用ありがとうございました。",
    "接続時間  0:27",
    "",
    "NO CARRIER",
]

LOG = FIRST + SECOND
