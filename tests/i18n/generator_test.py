#!/usr/bin/python3
"""The generator refuses broken catalogue sources with a message naming the fault."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else None


def catalogue(lang, messages, parameters=None):
    data = {"language": lang, "messages": messages}
    if parameters is not None:
        data["parameters"] = parameters
    return data


GOOD_DE = catalogue("de", {"a_title": "Titel", "b_count": "{n, plural, one{ein} other{{n} viele}}"},
                    {"b_count": [{"name": "n", "type": "integer"}]})
GOOD_EN = catalogue("en", {"a_title": "Title", "b_count": "{n, plural, one{one} other{{n} many}}"})


class GeneratorTest(unittest.TestCase):
    def run_generator(self, sources, read=None):
        """Exit code, error text and the generated file names (or the text of the file `read`)."""
        with tempfile.TemporaryDirectory() as d:
            for lang, data in sources.items():
                with open(os.path.join(d, f"app_{lang}.json"), "w", encoding="utf-8") as f:
                    f.write(data if isinstance(data, str) else json.dumps(data, ensure_ascii=False))
            out = os.path.join(d, "out")
            r = subprocess.run([sys.executable, GENERATOR, "--source-dir", d, "--out", out,
                                "--languages", ",".join(sources)], capture_output=True, text=True)
            files = sorted(os.listdir(out)) if os.path.isdir(out) else []
            if read is not None and read in files:
                with open(os.path.join(out, read), encoding="utf-8") as f:
                    return r.returncode, r.stderr, f.read()
            return r.returncode, r.stderr, files

    def assertRefused(self, sources, *fragments):
        code, err, files = self.run_generator(sources)
        self.assertNotEqual(code, 0)
        self.assertEqual(files, [], "nothing is written for broken sources")
        for fragment in fragments:
            self.assertIn(fragment, err)

    def test_good_sources_generate_every_file(self):
        code, err, files = self.run_generator({"de": GOOD_DE, "en": GOOD_EN})
        self.assertEqual(code, 0, err)
        self.assertEqual(files, ["app_localizations.cc", "app_localizations.h",
                                 "app_localizations_de.cc", "app_localizations_de.h",
                                 "app_localizations_en.cc", "app_localizations_en.h",
                                 "app_localizations_table.cc", "app_localizations_table.h"])

    def test_faults_are_refused(self):
        en = lambda **m: catalogue("en", {**GOOD_EN["messages"], **m})
        cases = [
            ("missing key", {"de": GOOD_DE, "en": catalogue("en", {"a_title": "Title"})},
             ["missing keys: b_count"]),
            ("extra key", {"de": GOOD_DE, "en": en(c_new="x")}, ["not in app_de.json: c_new"]),
            ("dropped parameter", {"de": GOOD_DE, "en": en(b_count="many")},
             ["uses parameters [] but declares ['n']"]),
            ("value no longer shown", {"de": GOOD_DE, "en": en(b_count="{n, plural, one{one} other{many}}")},
             ["shows the values [] but app_de.json shows ['n']"]),
            ("unknown parameter", {"de": GOOD_DE, "en": en(a_title="Title {x}")},
             ["uses parameters ['x']"]),
            ("no other form", {"de": GOOD_DE, "en": en(b_count="{n, plural, one{{n}}}")},
             ["without an 'other' form"]),
            ("unknown form", {"de": GOOD_DE, "en": en(b_count="{n, plural, lots{{n}} other{{n}}}")},
             ["unknown plural form 'lots'"]),
            ("unbalanced", {"de": GOOD_DE, "en": en(a_title="Title }")}, ["unbalanced"]),
            ("unterminated", {"de": GOOD_DE, "en": en(a_title="Title {")}, ["name expected"]),
            ("line break lost", {"de": catalogue("de", {"a_title": "A\nB", "b_count": GOOD_DE["messages"]["b_count"]},
                                                 GOOD_DE["parameters"]), "en": GOOD_EN},
             ["line breaks differ"]),
            ("empty text", {"de": GOOD_DE, "en": en(a_title="")}, ["empty text"]),
            ("wrong language", {"de": GOOD_DE, "en": catalogue("fr", GOOD_EN["messages"])},
             ['"language" must be "en"']),
            ("parameters outside German", {"de": GOOD_DE, "en": {**GOOD_EN, "parameters": {}}},
             ["declared in app_de.json only"]),
            ("not JSON", {"de": GOOD_DE, "en": "{"}, ["not valid JSON"]),
            ("plural on text", {"de": catalogue("de", {"a_title": "{t, plural, other{x}}"},
                                                {"a_title": [{"name": "t", "type": "text"}]})},
             ["plural on the text parameter t"]),
            ("keyword parameter", {"de": catalogue("de", {"a_title": "{delete}"},
                                                   {"a_title": [{"name": "delete", "type": "text"}]})},
             ["not usable"]),
            ("exact value twice", {"de": GOOD_DE, "en": en(b_count="{n, plural, =1{a} =1{b} other{{n}}}")},
             ["form '=1' given twice"]),
            ("exact value on select", {"de": catalogue("de", {"a_title": "{t, select, =1{x} other{y}}"},
                                                      {"a_title": [{"name": "t", "type": "text"}]})},
             ["name expected"]),
            ("hash in plural", {"de": GOOD_DE, "en": en(b_count="{n, plural, other{# many}}")},
             ["'#' is not supported"]),
        ]
        for name, sources, fragments in cases:
            with self.subTest(name):
                self.assertRefused(sources, *fragments)

    def test_exact_values_come_before_the_forms(self):
        de = catalogue("de", {"a_title": "T", "b_count": "{n, plural, =1{genau eins} one{{n} eins} other{{n}}}"},
                       GOOD_DE["parameters"])
        code, err, text = self.run_generator({"de": de}, read="app_localizations_de.cc")
        self.assertEqual(code, 0, err)
        self.assertLess(text.index("== 1) {"), text.index('out += "genau eins";'))
        self.assertLess(text.index('out += "genau eins";'), text.index("i18n::pluralForm("))

    def test_apostrophes_and_quoted_braces(self):
        de = catalogue("de", {"a_title": "l'été '{'x'}' ''q''", "b_count": GOOD_DE["messages"]["b_count"]},
                       GOOD_DE["parameters"])
        code, err, text = self.run_generator({"de": de}, read="app_localizations_de.cc")
        self.assertEqual(code, 0, err)
        self.assertIn('return "l\'été {x} \'q\'";', text)

if __name__ == "__main__":
    unittest.main()
