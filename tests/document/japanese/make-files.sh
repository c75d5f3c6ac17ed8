#!/usr/bin/env bash
# Makes the Japanese text files the document tests open and save, with
# glibc's iconv as the writer: another implementation than the one the
# program reads them with. Lines end in CR LF, as the memo writes them, so
# that a file saved unedited must come back byte for byte.
set -euo pipefail
cd "$(dirname "$0")"

# write <file> <iconv encoding> <text>: the text (UTF-8, LF) as the file.
write() {
  printf '%s' "$3" | perl -pe 's/\n/\r\n/' | iconv -f UTF-8 -t "$2" >"$1"
}

# EUC-JP prose with JIS X 0212 kanji (鷗, 丂, 丄: 0x8F and two bytes) and
# half-width katakana (0x8E and one byte).
write euc-jp-prose.txt EUC-JP '吾輩は猫である。名前はまだ無い。
どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。
森鷗外の「舞姫」を読む。丂と丄は補助漢字にある。
半角カナ：ｺﾝﾆﾁﾊ、ﾃﾞｰﾀﾍﾞｰｽ｡
'

# EUC-JP as Windows writes it (eucJP-ms): NEC's circled numbers and ㈱ in
# row 13, ～ as 0xA1C1.
write euc-jp-windows.txt EUC-JP-MS '会議のお知らせ
①日時：４月１日（月）10時～12時
②場所：㈱山田商事　本社３階
'

# A Windows text turned into EUC-JP by iconv: its ～ (U+FF5E) becomes the
# JIS X 0212 tilde 0x8FA2B7, which the Windows table reads but writes as
# 0xA1C1.
write euc-jp-from-cp932.txt EUC-JP '営業時間のご案内
平日　10時～19時
土日　11時～17時
'

# A short EUC-JP note.
write euc-jp-short.txt EUC-JP '日本語のメモ'

# A mail body in ISO-2022-JP (ESC $ B, ESC ( B), lines back in ASCII.
write iso-2022-jp-mail.txt ISO-2022-JP 'Subject: meeting
To: tanaka@example.jp

田中様

いつもお世話になっております。
明日の会議は10時から、第2会議室です。
資料は前日までにお送りします。

よろしくお願いいたします。
--
山田
'

# Half-width katakana by ESC ( I, beside JIS X 0208 by ESC $ B.
write iso-2022-jp-kana.txt ISO-2022-JP-3 'ｶﾀｶﾅとカタカナ
ﾃﾞｰﾀﾍﾞｰｽ
'

# JIS X 0212 by ESC $ ( D.
write iso-2022-jp-0212.txt ISO-2022-JP-2 '森鷗外の「舞姫」
'

# An old news article: JIS C 6226-1978 by ESC $ @, and back to JIS X 0201
# Roman by ESC ( J, where 0x5C is the yen sign.
printf '%s' 'From: yamada@example.jp
Newsgroups: fj.rec.food

昨日の昼食は\800でした。
美味しかったです。
' | perl -pe 's/\n/\r\n/' | iconv -f UTF-8 -t ISO-2022-JP |
  sed 's/\x1b\$B/\x1b$@/g; s/\x1b(B/\x1b(J/g' >iso-2022-jp-old.txt

# Shift_JIS half-width katakana whose bytes are valid EUC-JP as well: a
# detector that goes by validity alone takes it for EUC-JP.
write sjis-halfwidth.txt CP932 'ｶﾀｶﾅ ﾃﾞｰﾀ ｼｽﾃﾑ ｶｰﾄﾞ ﾓｰﾄﾞ ｻｲｽﾞ
ﾃﾞｰﾀ ｶﾀｶﾅ ｶｰﾄﾞ ｼｽﾃﾑ
'

# Shift_JIS prose with NEC's and IBM's characters (①, 髙, ～).
write sjis-prose.txt CP932 '髙橋さんへ
①資料の確認　10時～12時
②会議室の予約
'
