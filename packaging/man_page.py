#!/usr/bin/env python3
"""Purgix's man pages, in US English and in the languages of po/.

  man_page.py page TEMPLATE OUTPUT [CATALOGUE.mo] [NAME=VALUE...]
      TEMPLATE with each paragraph the catalogue translates translated (the
      others stay in US English, as the program's messages do) and each
      @NAME@ replaced by its VALUE
  man_page.py pot TEMPLATE...
      the paragraphs of the templates as a gettext template, for the
      catalogue's template (msgcat joins it to the program's)

A paragraph is the run of lines between two requests that break one (.SH,
.PP, .TP...): one message, its requests (.B, .BR...) and line breaks
included, without a context as the other texts outside the program. A
section's heading is a message of its own; a run of requests alone (a
synopsis, a tag) is none. Values are put in after the translation, so that
a message keeps its @NAME@ in every language.
"""
import gettext
import re
import sys

BREAKS = {"TH", "SH", "SS", "PP", "P", "LP", "TP", "IP", "br", "sp", "RS", "RE", "nf", "fi"}
CODING = "'\\\" -*- coding: UTF-8 -*-"


def request(line):
    """The name of the request on this line, or None for a line of text."""
    match = re.match(r"[.'][ \t]*([A-Za-z]+)", line)
    return match.group(1) if match else None


def parts(lines):
    """The template as pieces (prefix, text, is a message): a line is a
    prefix followed by a text, a message's text translated."""
    pieces, paragraph = [], []

    def close():
        if paragraph:
            pieces.append(("", "\n".join(paragraph), any(request(line) is None for line in paragraph)))
            paragraph.clear()

    for line in lines:
        name = request(line)
        if line.startswith((".\\\"", "'\\\"")) or name in BREAKS:
            close()
            words = line.split(None, 1)
            if name in ("SH", "SS") and len(words) == 2:
                pieces.append((words[0] + " ", words[1], True))
            else:
                pieces.append(("", line, False))
        else:
            paragraph.append(line)
    close()
    return pieces


def page(template, output, arguments):
    catalogue = gettext.NullTranslations()
    if arguments and arguments[0].endswith(".mo"):
        with open(arguments.pop(0), "rb") as mo:
            catalogue = gettext.GNUTranslations(mo)
    values = dict(argument.split("=", 1) for argument in arguments)
    with open(template, encoding="utf-8") as source:
        pieces = parts(source.read().splitlines())
    text = "\n".join([CODING] + [prefix + (catalogue.gettext(piece) if message else piece)
                                 for prefix, piece, message in pieces]) + "\n"
    with open(output, "w", encoding="utf-8") as out:
        out.write(re.sub(r"@([A-Z_]+)@", lambda match: values[match.group(1)], text))


def quoted(text):
    """A msgid in the layout msgcat gives it: one string a line."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').split("\n")
    if len(escaped) == 1:
        return f'"{escaped[0]}"'
    return '""\n' + "\n".join(f'"{line}\\n"' for line in escaped[:-1]) + f'\n"{escaped[-1]}"'


def pot(templates):
    seen = set()
    print('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n')
    for template in templates:
        with open(template, encoding="utf-8") as source:
            for _, piece, message in parts(source.read().splitlines()):
                if message and piece not in seen:
                    seen.add(piece)
                    print(f"#. The man page {template.rsplit('/', 1)[-1].removesuffix('.in')}, in troff\n"
                          f"#: {template}\nmsgid {quoted(piece)}\nmsgstr \"\"\n")


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "page":
        page(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "pot":
        pot(sys.argv[2:])
    else:
        sys.exit(__doc__)
