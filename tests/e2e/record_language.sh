#!/usr/bin/env bash
# velnor-record --language fr on French text from Debian's history (its French page, as text):
# French chapter files, every sentence recorded by the French voice, as the speech log shows;
# an unknown language is refused before anything is made.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
cd "$work"

page=/usr/share/doc/debian-history/docs/intro.fr.html
[ -r "$page" ] || { echo "SKIP: debian-history is not installed"; exit 0; }
# The page's paragraphs as lines of text, under two chapter headings.
/usr/bin/python3 - "$page" >body.txt <<'PY'
import html, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r"(?s)<(script|style|head).*?</\1>", "", text)
lines = [" ".join(html.unescape(re.sub(r"<[^>]+>", " ", p)).split()) for p in re.split(r"(?i)</p>|<br\s*/?>", text)]
print("\n".join(l for l in lines if len(l) > 40)[:1500])
PY
[ -s body.txt ] || fail "no French text came out of $page"
# Its first line is the page's own title and table of contents: two chapters of its paragraphs.
{ echo "Chapitre 1."; sed -n 2,3p body.txt; echo "Chapitre 2."; sed -n 4,5p body.txt; } >livre.txt

"$record" livre.txt --language Zzyzx --wave >out 2>err && fail "an unknown language was taken"
grep -q 'not a language eSpeak NG reads' err || fail "the refusal does not say why: $(cat err)"
[ ! -e MP3livre.txt ] || fail "a refused run made its folder"

VELNOR_SPEECH_LOG="$work/log" "$record" livre.txt --language fr --chapter-phrase Chapitre --wave >out 2>err ||
  fail "the French run exited with $?"
wavs=$(ls MP3livre.txt/*Chapitre*.wav | wc -l)
[ "$wavs" -eq 2 ] || fail "expected a sound file per chapter, found: $(ls MP3livre.txt)"
for wav in MP3livre.txt/*Chapitre*.wav; do
  read -r seconds rms < <(sound_stats "$wav")
  awk -v s="$seconds" -v r="$rms" 'BEGIN {exit !(s > 0.5 && r > 0.005)}' || fail "$wav is silent or empty ($seconds s, RMS $rms)"
done
# Every sentence written into a sound file was read by the French voice.
recorded=$(awk -F'\t' '$5 ~ /\.wav$/ && $6 !~ /^ *$/' log)
[ -n "$recorded" ] || fail "nothing was recorded: $(cat log)"
english=$(awk -F'\t' '$2 !~ /\/fr$/' <<<"$recorded")
[ -z "$english" ] || fail "recorded without the French voice: $english"
grep -qF "Le projet Debian est un groupe mondial" <<<"$recorded" || fail "the book's first words were not recorded: $recorded"
echo "recorded $wavs French chapter files"

# A book of English and Russian (Debian's Russian page) with no language given: each sentence
# is recorded by the voice of its own script.
/usr/bin/python3 - /usr/share/doc/debian-history/docs/intro.ru.html >ru.txt <<'PY'
import html, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
lines = [" ".join(html.unescape(re.sub(r"<[^>]+>", " ", p)).split()) for p in re.split(r"(?i)</p>", text)]
print("\n".join(l for l in lines if re.search("[а-я]{5}", l) and len(l) > 60)[:800])
PY
{ echo "Chapter 1."; echo "This part is in English."; sed -n 1,2p ru.txt; } >mixed.txt
VELNOR_SPEECH_LOG="$work/mixed.log" "$record" mixed.txt --wave --to mixed >out 2>err || fail "the mixed run exited with $?"
recorded=$(awk -F'\t' '$5 ~ /\.wav$/ && $6 !~ /^ *$/' mixed.log)
grep -qP '\tMary\t.*\tThis part is in English\.$' <<<"$recorded" || fail "the English was not recorded in English: $recorded"
russian=$(grep -P '\p{Cyrillic}' <<<"$recorded")
[ -n "$russian" ] || fail "nothing Russian was recorded: $recorded"
wrong=$(awk -F'\t' '$2 != "Mary/ru"' <<<"$russian")
[ -z "$wrong" ] || fail "Russian recorded without the Russian voice: $wrong"
echo "recorded a book of English and Russian in both voices"
