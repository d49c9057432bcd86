#!/usr/bin/env bash
# velnor-record --language fr on French text from Debian's history (its French page, as text):
# French chapter files, every sentence recorded by the French voice, as the speech log shows;
# an unknown language is refused before anything is made. A small French EPUB is recorded in
# the language it names, its English passage in English, and its files are tagged French.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
cd "$work"

page=/usr/share/doc/debian-history/docs/intro.fr.html
[ -r "$page" ] || fail "debian-history is not installed (scripts/deps --test)"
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

# A French EPUB that names its language and marks a passage in English: no --language given.
/usr/bin/python3 - livre.epub <<'PY'
import sys, zipfile
page = lambda body: ('<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml" '
                     'xml:lang="fr"><head><title>t</title></head><body>' + body + '</body></html>')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("mimetype", "application/epub+zip", compress_type=zipfile.ZIP_STORED)
    z.writestr("META-INF/container.xml", '<?xml version="1.0"?><container version="1.0" '
               'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile '
               'full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
    z.writestr("OEBPS/content.opf", '<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" '
               'version="3.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
               '<dc:identifier id="id">livre</dc:identifier><dc:title>Le petit livre</dc:title>'
               '<dc:language>fr</dc:language></metadata><manifest>'
               '<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>'
               '<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>'
               '<item id="c2" href="c2.xhtml" media-type="application/xhtml+xml"/></manifest>'
               '<spine><itemref idref="c1"/><itemref idref="c2"/></spine></package>')
    z.writestr("OEBPS/nav.xhtml", page('<nav xmlns:epub="http://www.idpf.org/2007/ops" epub:type="toc"><ol>'
               '<li><a href="c1.xhtml">Le matin</a></li><li><a href="c2.xhtml">Le soir</a></li></ol></nav>'))
    z.writestr("OEBPS/c1.xhtml", page('<h1>Le matin</h1><p>Il faisait beau et le soleil brillait sur la mer.</p>'))
    z.writestr("OEBPS/c2.xhtml", page('<h1>Le soir</h1><p>Elle dit <span lang="en">good night, my friend</span> '
               'et ferma la porte.</p>'))
PY
VELNOR_SPEECH_LOG="$work/epub.log" "$record" livre.epub --wave --to epub >out 2>err || fail "the EPUB run exited with $?: $(cat err)"
recorded=$(awk -F'\t' '$5 ~ /\.wav$/ && $6 !~ /^ *$/' epub.log)
grep -qP '\tMary/fr\t.*\tIl faisait beau' <<<"$recorded" || fail "the book was not recorded in French: $recorded"
grep -qP '\tMary\t.*\tgood night, my friend$' <<<"$recorded" || fail "the English passage was not recorded in English: $recorded"
for wav in epub/*.wav; do
  tags=$(ffprobe -v error -show_entries format_tags=album,title,language -of default=nw=1:nk=0 "$wav")
  grep -qx 'TAG:language=fre' <<<"$tags" || fail "$wav is not tagged French: $tags"
  grep -qx 'TAG:album=Le petit livre' <<<"$tags" || fail "$wav does not carry the book's title: $tags"
done
[ "$(ls epub/*.wav | wc -l)" -eq 2 ] || fail "expected a file per chapter: $(ls epub)"
echo "recorded a French EPUB in French, its English passage in English, tagged French"
