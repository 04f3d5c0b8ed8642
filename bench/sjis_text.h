// Japanese text with the byte statistics of real forum messages, for the
// benchmarks' synthetic logs.
//
// Uniform random bytes in the double-byte ranges flatter a Shift-JIS reader:
// real text is mostly hiragana (lead byte 0x82), its kanji and katakana have
// second bytes in the lead-byte range about one time in five (a line end
// after such a byte must be told from a waiting second byte), lines begin
// with hiragana, a full-width space or punctuation, and full-width letters
// and digits turn up among them. So the bodies here are made of whole
// sentences written as a forum member would write them (invented, in the
// manner of the demo log), converted to CP932 once and cut into lines of a
// width on character boundaries, with paragraphs, quotes and blank lines.
#pragma once
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"

namespace bench {

// clang-format off
inline const char* const Sentences[] = {
    "こんにちは、旅がらすです。", "先週の日曜日、品川から川崎まで歩いてきました。",
    "朝の八時に品川駅を出て、旧東海道をひたすら南へ向かいます。",
    "途中の商店街で焼きたてのパンを買って、公園のベンチで食べました。",
    "川崎宿の本陣跡には小さな説明板が立っているだけでしたが、それでも往時の賑わいが目に浮かぶようでした。",
    "次は戸塚まで足を延ばしてみようと思っています。",
    "どなたか、おすすめの休憩場所をご存じでしたら教えてください。", "レスありがとうございます。",
    "私も去年の秋に同じ道を歩きましたが、あの坂はなかなか大変ですね。",
    "地図はどの本を使っていらっしゃいますか。", "パソコンはＰＣ－９８０１ＲＸを使っています。",
    "モデムを１４４００ｂｐｓの高速なものに買い替えたら、ダウンロードがずいぶん速くなりました。",
    "通信ソフトの設定で、ログの取り方がよく分からなくて困っています。",
    "ＭＳ－ＤＯＳのバージョンは６．２です。", "Windows 95 はまだ入れていません。",
    "メモリーが足りないと言われるので、CONFIG.SYS を見直してみます。",
    "電話代が心配なので、夜の十一時を過ぎてから接続するようにしています。",
    "このフォーラムには初めて書き込みます、よろしくお願いします。",
    "以前からＲＯＭしていましたが、思い切って発言することにしました。",
    "ご意見をお聞かせいただければ幸いです。", "では、また。",
    "天然酵母のパンを焼いてみたのですが、どうしても膨らみが足りません。",
    "強力粉は国産のものを使っています。", "発酵の温度は三十度くらいで、二時間ほど置きました。",
    "オーブンは二百度に予熱してから二十五分焼きました。",
    "皮はパリッとしているのに、中がずっしり重いのです。",
    "水の量を少し増やしてみてはいかがでしょうか。", "冬場は室温が低いので、発酵に時間がかかりますよね。",
    "私は毎朝、食パンを一斤焼いています。", "ライ麦を二割ほど混ぜると、香りがよくなりますよ。",
    "レーズン酵母を起こしてから一週間、ようやくぷくぷくと泡が出てきました。",
    "会議室の整理について、シスオペからのお知らせです。",
    "来月から、第３会議室を「街道の歴史」専用にいたします。",
    "関連する発言は、なるべくそちらへお願いいたします。", "データライブラリに、宿場の地図をアップロードしました。",
    "ファイル名は SHUKUBA.LZH、大きさは約８０ＫＢです。", "解凍には LHA が必要です。",
    "不具合がありましたら、メールでお知らせください。", "オフラインミーティングのお知らせです。",
    "日時は四月十三日の土曜日、午後二時からです。", "場所は箱根湯本駅の近くの喫茶店を予定しています。",
    "参加される方は、今月中にメールでご連絡ください。", "雨天の場合は、翌週に延期します。",
    "箱根の旧街道は石畳が残っていて、とても雰囲気がありますね。", "甘酒茶屋で一休みするのが楽しみです。",
    "戸塚の手前に、権太坂という長い坂がありますので、お気をつけて。",
    "私は古い宿場町の案内書を持って歩いています。", "カメラはコンパクトなものを一台だけ持っていきます。",
    "フィルムは三本あれば足りるでしょう。", "帰りは電車に乗って、あっという間に戻ってしまいました。",
    "足の裏にまめができて、しばらくは歩くのがつらかったです。", "靴は歩き慣れたものが一番ですね。",
    "ところで、皆さんは一日に何キロくらい歩かれますか。", "私はせいぜい二十キロが限度です。",
    "昔の旅人は一日に四十キロも歩いたそうで、驚きます。",
    "このところ仕事が忙しく、なかなか書き込めませんでした。",
    "久しぶりにアクセスしたら、未読が三百件もたまっていました。", "全部読むのに二晩かかりそうです。",
    "ログを整理するツールがあれば便利なのですが。", "テキストエディタで検索しながら読んでいます。",
    "漢字の変換がおかしくて、すみません。", "ＦＥＰはＡＴＯＫを使っています。",
    "辞書に単語を登録すれば、少しは楽になるかもしれません。", "お返事が遅くなって申し訳ありません。",
    "先日の件、了解しました。", "詳しいことは、あらためてご連絡します。",
    "それでは、よい週末をお過ごしください。", "ＰＳ．写真ができあがったら、データライブラリに登録します。",
    "鎌倉街道についての資料を探しています。",
    "図書館で調べたところ、何冊か見つかりましたが、どれも古い本でした。",
    "神奈川宿のあたりは、今ではすっかり様子が変わってしまいました。", "ビルの谷間に、ひっそりと石碑が残っています。",
    "東海道五十三次の浮世絵と見比べると面白いですよ。", "保土ケ谷の一里塚は、もう跡形もありません。",
    "宿場ごとに名物があって、食べ歩きも楽しみの一つです。", "小田原ではかまぼこを、三島ではうなぎをいただきました。",
    "次回は、中山道にも挑戦してみたいと考えています。", "木曽路はすべて山の中である、という有名な一節がありますね。",
    "馬籠から妻籠までの道は、よく整備されていて歩きやすいです。", "秋の紅葉の季節がいちばんのおすすめです。",
    "夏は虫が多いので、虫よけを忘れずに。", "高尾山の紅葉は今が見頃だそうです。",
    "新しいモニターは画面がきれいで、目が疲れにくくなりました。",
};
// clang-format on

/// The sentences in CP932, converted on first use.
inline const std::vector<std::string>& SjisSentences() {
    static std::vector<std::string> converted;
    if (!converted.empty()) return converted;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        perror("iconv_open CP932");
        exit(1);
    }
    for (const char* sentence : Sentences) {
        std::string in = sentence;
        std::string out(in.size() * 2, '\0');
        char* from = in.data();
        size_t fromLeft = in.size();
        char* to = out.data();
        size_t toLeft = out.size();
        if (iconv(cd, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1)) {
            perror("iconv CP932");
            exit(1);
        }
        out.resize(out.size() - toLeft);
        converted.push_back(out);
    }
    iconv_close(cd);
    return converted;
}

/// Bytes the character at `at` takes: 2 for a Shift-JIS lead byte.
inline size_t CharacterBytes(const std::string& text, size_t at) {
    auto byte = static_cast<uint8_t>(text[at]);
    bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return lead && at + 1 < text.size() ? 2 : 1;
}

/// Appends one paragraph of `sentences` sentences as lines of at most
/// `width` bytes, each with CR LF; a paragraph opens with a full-width space
/// now and then, and a quoted one has "> " before every line.
inline void PutParagraph(std::string& out, int sentences, size_t width, bool quoted) {
    const std::vector<std::string>& all = SjisSentences();
    std::string text = Random(3) == 0 ? "\x81\x40" : "";  // "　"
    for (int k = 0; k < sentences; ++k) text += all[Random(static_cast<uint32_t>(all.size()))];
    std::string prefix = quoted ? "> " : "";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && end - at + CharacterBytes(text, end) + prefix.size() <= width)
            end += CharacterBytes(text, end);
        out += prefix;
        out.append(text, at, end - at);
        out += "\r\n";
        at = end;
    }
}

/// A message body of about `lines` lines: paragraphs, a quote now and then,
/// blank lines between them, and a signature.
inline void PutBody(std::string& out, int lines) {
    size_t before = out.size();
    size_t width = 60 + Random(17);
    for (int paragraphs = 0; out.size() - before < static_cast<size_t>(lines) * 50; ++paragraphs) {
        if (paragraphs > 0 && Random(3) != 0) out += "\r\n";
        PutParagraph(out, 1 + static_cast<int>(Random(4)), width, Random(8) == 0);
    }
    out += "\r\n\x97\xb7\x82\xaa\x82\xe7\x82\xb7\r\n";  // the signature "旅がらす"
}

}  // namespace bench
