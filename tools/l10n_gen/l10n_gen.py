#!/usr/bin/python3
"""Generates the C++ message catalogue from the per-language sources in l10n/.

Each source is JSON: {"language": "de", "messages": {key: ICU message}}; the German source also
declares the parameters of every message with parameters ("parameters": {key: [{"name", "type"}]},
type one of text, integer, real). Every other language must have exactly the same keys, use exactly
the declared parameters and keep the number of line breaks of the German text.

Supported ICU syntax: literal text with ICU apostrophe quoting, {name}, {name, number, ::compact-short},
{name, plural, =1{...} zero{...} one{...} two{...} few{...} many{...} other{...}} and
{name, select, case{...} other{...}}; choices nest.
"""

import argparse
import json
import os
import re
import sys

PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
PARAM_TYPES = {"text": "const std::string&", "integer": "std::int64_t", "real": "double"}
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit",
    "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private",
    "protected", "public", "register", "return", "short", "signed", "sizeof", "static", "struct",
    "switch", "template", "this", "throw", "true", "try", "typedef", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "while", "xor", "out", "localeCode",
}
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


class CatalogueError(Exception):
    pass


# --- ICU message parsing -------------------------------------------------------------------------
# A message is a list of nodes: ("text", str), ("arg", name), ("compact", name),
# ("plural", name, {form: message}), ("select", name, {case: message}).


class Parser:
    def __init__(self, text, where):
        self.text = text
        self.pos = 0
        self.where = where

    def fail(self, what):
        raise CatalogueError(f"{self.where}: {what} at offset {self.pos} in {self.text!r}")

    def parse(self):
        nodes = self.message(in_plural=False, nested=False)
        if self.pos != len(self.text):
            self.fail("unbalanced '}'")
        return nodes

    def message(self, in_plural, nested):
        nodes = []
        buf = []
        t = self.text
        while self.pos < len(t):
            c = t[self.pos]
            if c == "'":
                nxt = t[self.pos + 1] if self.pos + 1 < len(t) else ""
                if nxt == "'":
                    buf.append("'")
                    self.pos += 2
                elif nxt in "{}|" or (in_plural and nxt == "#"):
                    self.pos += 1
                    while True:
                        if self.pos >= len(t):
                            self.fail("unterminated quote")
                        if t[self.pos] == "'":
                            if t[self.pos + 1 : self.pos + 2] == "'":
                                buf.append("'")
                                self.pos += 2
                                continue
                            self.pos += 1
                            break
                        buf.append(t[self.pos])
                        self.pos += 1
                else:
                    buf.append("'")
                    self.pos += 1
            elif c == "{":
                if buf:
                    nodes.append(("text", "".join(buf)))
                    buf = []
                nodes.append(self.argument(in_plural))
            elif c == "}":
                if not nested:
                    self.fail("unbalanced '}'")
                break
            elif c == "#" and in_plural:
                self.fail("'#' is not supported, write the parameter by name")
            else:
                buf.append(c)
                self.pos += 1
        if buf:
            nodes.append(("text", "".join(buf)))
        return nodes

    def skip_ws(self):
        while self.pos < len(self.text) and self.text[self.pos].isspace():
            self.pos += 1

    def ident(self):
        self.skip_ws()
        m = IDENT.match(self.text, self.pos)
        if not m:
            self.fail("name expected")
        self.pos = m.end()
        return m.group(0)

    def expect(self, ch):
        self.skip_ws()
        if not self.text.startswith(ch, self.pos):
            self.fail(f"'{ch}' expected")
        self.pos += len(ch)

    def argument(self, in_plural):
        self.expect("{")
        name = self.ident()
        self.skip_ws()
        if self.text.startswith("}", self.pos):
            self.pos += 1
            return ("arg", name)
        self.expect(",")
        kind = self.ident()
        if kind == "number":
            self.expect(",")
            self.skip_ws()
            m = re.compile(r"::compact-short\s*}").match(self.text, self.pos)
            if not m:
                self.fail("only the number style '::compact-short' is supported")
            self.pos = m.end()
            return ("compact", name)
        if kind not in ("plural", "select"):
            self.fail(f"unsupported argument type '{kind}'")
        self.expect(",")
        cases = {}
        while True:
            self.skip_ws()
            if self.text.startswith("}", self.pos):
                self.pos += 1
                break
            self.skip_ws()
            exact = re.compile(r"=(0|[1-9][0-9]{0,8})").match(self.text, self.pos)
            if kind == "plural" and exact:
                self.pos = exact.end()
                case = exact.group(0)
            else:
                case = self.ident()
            if kind == "plural" and case not in PLURAL_FORMS and not case.startswith("="):
                self.fail(f"unknown plural form '{case}'")
            if case in cases:
                self.fail(f"form '{case}' given twice")
            self.expect("{")
            cases[case] = self.message(in_plural=in_plural or kind == "plural", nested=True)
            self.expect("}")
        if "other" not in cases:
            self.fail(f"{kind} without an 'other' form")
        return (kind, name, cases)


def parameters_used(nodes, used=None):
    used = set() if used is None else used
    for node in nodes:
        if node[0] in ("arg", "compact"):
            used.add(node[1])
        elif node[0] in ("plural", "select"):
            used.add(node[1])
            for sub in node[2].values():
                parameters_used(sub, used)
    return used


def text_placeholders(nodes, out=None):
    """Parameters inserted as values (not only used to choose a form)."""
    out = set() if out is None else out
    for node in nodes:
        if node[0] in ("arg", "compact"):
            out.add(node[1])
        elif node[0] in ("plural", "select"):
            for sub in node[2].values():
                text_placeholders(sub, out)
    return out


# --- C++ emission -------------------------------------------------------------------------------


def cpp_string(s):
    out = ['"']
    for ch in s:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append('" "\\x%02x" "' % ord(ch))
        elif ch == "?":
            out.append("?")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def emit_nodes(nodes, params, lines, indent):
    pad = "  " * indent
    for node in nodes:
        kind = node[0]
        if kind == "text":
            lines.append(f"{pad}out += {cpp_string(node[1])};")
        elif kind == "arg":
            ptype = params[node[1]]
            if ptype == "text":
                lines.append(f"{pad}out += {node[1]};")
            elif ptype == "integer":
                lines.append(f"{pad}out += std::to_string({node[1]});")
            else:
                lines.append(f"{pad}out += i18n::plainNumber({node[1]});")
        elif kind == "compact":
            lines.append(f"{pad}out += i18n::compactNumber(localeCode, {node[1]});")
        elif kind == "plural":
            name, forms = node[1], node[2]
            mask = " | ".join(f"i18n::formBit(i18n::PluralForm::{f})" for f in PLURAL_FORMS if f in forms)
            head = f"i18n::pluralForm(localeCode, static_cast<double>({name}), {mask})"
            labels = [(f"i18n::PluralForm::{f}", forms[f]) for f in PLURAL_FORMS if f in forms and f != "other"]
            # Exact values (=0, =1, ...) win over every form, as in ICU.
            exact = [(f[1:], forms[f]) for f in forms if f.startswith("=")]
            pad = "  " * indent
            for i, (value, nodes) in enumerate(exact):
                keyword = "if" if i == 0 else "} else if"
                lines.append(f"{pad}{keyword} (static_cast<double>({name}) == {value}) {{")
                emit_nodes(nodes, params, lines, indent + 1)
            if exact:
                lines.append(f"{pad}}} else {{")
                emit_switch(head, labels, forms["other"], params, lines, indent + 1)
                lines.append(f"{pad}}}")
            else:
                emit_switch(head, labels, forms["other"], params, lines, indent)
        elif kind == "select":
            name, cases = node[1], node[2]
            named = [c for c in cases if c != "other"]
            head = f"i18n::selectCase({name}, {{{', '.join(cpp_string(c) for c in named)}}})"
            labels = [(str(i), cases[c]) for i, c in enumerate(named)]
            emit_switch(head, labels, cases["other"], params, lines, indent)


def emit_switch(head, labels, other, params, lines, indent):
    pad = "  " * indent
    lines.append(f"{pad}switch ({head}) {{")
    for label, nodes in labels + [(None, other)]:
        lines.append(f"{pad}  case {label}:" if label is not None else f"{pad}  default:")
        emit_nodes(nodes, params, lines, indent + 2)
        lines.append(f"{pad}    break;")
    lines.append(f"{pad}}}")


def signature(key, decl):
    args = ", ".join(f"{PARAM_TYPES[p['type']]} {p['name']}" for p in decl)
    return f"std::string {key}({args}) const"


def class_name(lang):
    return "AppLocalizations" + lang[:1].upper() + lang[1:]


HEADER_NOTE = "// Generated from l10n/app_*.json by tools/l10n_gen; do not edit.\n"


def write(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def gen_base_header(keys, decls, languages):
    L = [HEADER_NOTE, "#pragma once\n",
         "#include <array>", "#include <cstdint>", "#include <memory>", "#include <stdexcept>",
         "#include <string>", "#include <string_view>", "",
         '#include "mensalo/async/future.h"', "",
         "typedef struct _GtkWidget GtkWidget;", "namespace Gtk {", "class Widget;", "}", "",
         "namespace mensalo {", "", "class AppLocalizations;", "",
         "// Raised when a catalogue is asked for a language it does not have.",
         "class UnsupportedLocaleError : public std::invalid_argument {",
         " public:",
         "  explicit UnsupportedLocaleError(const std::string& locale);",
         "  const std::string locale;",
         "};", "",
         "// Loads the catalogue of a locale for the root; stateless.",
         "class AppLocalizationsDelegate {",
         " public:",
         "  // True when the locale's language code is supported; region and script are ignored.",
         "  bool isSupported(std::string_view locale) const;",
         "  // An already completed future; throws UnsupportedLocaleError like lookupAppLocalizations.",
         "  Future<std::shared_ptr<const AppLocalizations>> load(std::string_view locale) const;",
         "  bool shouldReload(const AppLocalizationsDelegate&) const { return false; }",
         "};", "",
         "// The message catalogue: one accessor per message, in the language of localeCode.",
         "class AppLocalizations {",
         " public:",
         "  explicit AppLocalizations(std::string locale) : localeCode(std::move(locale)) {}",
         "  virtual ~AppLocalizations() = default;",
         "  AppLocalizations(const AppLocalizations&) = delete;",
         "  AppLocalizations& operator=(const AppLocalizations&) = delete;", "",
         "  // Canonical language code: one of supportedLanguages.",
         "  const std::string localeCode;", "",
         f"  static constexpr std::array<std::string_view, {len(languages)}> supportedLanguages = {{"
         + ", ".join(cpp_string(l) for l in languages) + "};",
         "  static const AppLocalizationsDelegate delegate;", "",
         "  // The catalogue provided to the widget or its nearest ancestor (through menus, popovers and",
         "  // transient windows), else the process-wide current one, else nullptr. Never throws.",
         "  static std::shared_ptr<const AppLocalizations> of(const Gtk::Widget& context);",
         "  static std::shared_ptr<const AppLocalizations> of(GtkWidget* context);",
         "  // Attaches a catalogue to a widget subtree (nullptr removes it).",
         "  static void provide(Gtk::Widget& scope, std::shared_ptr<const AppLocalizations> catalogue);",
         "  static void provide(GtkWidget* scope, std::shared_ptr<const AppLocalizations> catalogue);",
         "  // The process-wide catalogue that the root sets for code without a widget tree.",
         "  static void setCurrent(std::shared_ptr<const AppLocalizations> catalogue);",
         "  static std::shared_ptr<const AppLocalizations> current();", ""]
    for key in keys:
        L.append(f"  virtual {signature(key, decls.get(key, []))} = 0;")
    L += ["};", "",
          "// The catalogue for the language of the locale (\"de_AT\", \"en-US\", \"uk\"); throws",
          "// UnsupportedLocaleError for any other language.",
          "std::shared_ptr<const AppLocalizations> lookupAppLocalizations(std::string_view locale);", "",
          "// Sets the process-wide current catalogue for its lifetime and restores the previous one.",
          "class ScopedAppLocalizations {",
          " public:",
          "  explicit ScopedAppLocalizations(std::shared_ptr<const AppLocalizations> catalogue)",
          "      : previous_(AppLocalizations::current()) {",
          "    AppLocalizations::setCurrent(std::move(catalogue));",
          "  }",
          "  ~ScopedAppLocalizations() { AppLocalizations::setCurrent(std::move(previous_)); }",
          "  ScopedAppLocalizations(const ScopedAppLocalizations&) = delete;",
          "  ScopedAppLocalizations& operator=(const ScopedAppLocalizations&) = delete;", "",
          " private:",
          "  std::shared_ptr<const AppLocalizations> previous_;",
          "};", "",
          "}  // namespace mensalo", ""]
    return "\n".join(L)


def gen_lookup_source(languages):
    L = [HEADER_NOTE, '#include "src/generated/i18n/app_localizations.h"', ""]
    for lang in languages:
        L.append(f'#include "src/generated/i18n/app_localizations_{lang}.h"')
    L += ['#include "l10n/runtime/message_runtime.h"', "", "namespace mensalo {", "",
          "std::shared_ptr<const AppLocalizations> lookupAppLocalizations(std::string_view locale) {",
          "  const std::string language = i18n::languageCodeOf(locale);"]
    for lang in languages:
        L.append(f"  if (language == {cpp_string(lang)}) return std::make_shared<const {class_name(lang)}>();")
    L += ["  throw UnsupportedLocaleError(std::string(locale));", "}", "",
          "bool AppLocalizationsDelegate::isSupported(std::string_view locale) const {",
          "  const std::string language = i18n::languageCodeOf(locale);",
          "  for (auto supported : AppLocalizations::supportedLanguages) {",
          "    if (language == supported) return true;",
          "  }",
          "  return false;",
          "}", "",
          "}  // namespace mensalo", ""]
    return "\n".join(L)


def gen_lang_header(lang, keys, decls):
    cls = class_name(lang)
    L = [HEADER_NOTE, "#pragma once\n", '#include "src/generated/i18n/app_localizations.h"', "",
         "namespace mensalo {", "",
         f"class {cls} final : public AppLocalizations {{",
         " public:",
         f"  {cls}() : AppLocalizations({cpp_string(lang)}) {{}}", ""]
    for key in keys:
        L.append(f"  {signature(key, decls.get(key, []))} override;")
    L += ["};", "", "}  // namespace mensalo", ""]
    return "\n".join(L)


def gen_lang_source(lang, keys, decls, parsed):
    cls = class_name(lang)
    L = [HEADER_NOTE, f'#include "src/generated/i18n/app_localizations_{lang}.h"', "",
         '#include "l10n/runtime/message_runtime.h"', "", "namespace mensalo {", ""]
    for key in keys:
        decl = decls.get(key, [])
        nodes = parsed[key]
        sig = signature(key, decl).replace(f"std::string {key}(", f"std::string {cls}::{key}(", 1)
        if not decl:
            text = "".join(n[1] for n in nodes)
            L.append(f"{sig} {{ return {cpp_string(text)}; }}")
            L.append("")
            continue
        params = {p["name"]: p["type"] for p in decl}
        L.append(f"{sig} {{")
        L.append("  std::string out;")
        emit_nodes(nodes, params, L, 1)
        L.append("  return out;")
        L.append("}")
        L.append("")
    L += ["}  // namespace mensalo", ""]
    return "\n".join(L)


def first_select_cases(nodes, out=None):
    out = {} if out is None else out
    for node in nodes:
        if node[0] == "select":
            named = [c for c in node[2] if c != "other"]
            if named:
                out.setdefault(node[1], named[0])
        if node[0] in ("plural", "select"):
            for sub in node[2].values():
                first_select_cases(sub, out)
    return out


def gen_table(keys, decls, parsed_de):
    """Test support: every accessor, callable with sample arguments."""
    H = [HEADER_NOTE, "#pragma once\n", "#include <cstdint>", "#include <string>", "#include <string_view>", "#include <vector>", "",
         '#include "src/generated/i18n/app_localizations.h"', "", "namespace mensalo::i18n {", "",
         "struct CatalogueParameter {",
         "  std::string_view name;",
         "  std::string_view type;  // text, integer or real",
         "  bool shownAsValue;      // false when it only chooses a form",
         "  std::string_view sample;",
         "};", "",
         "struct CatalogueEntry {",
         "  std::string_view key;",
         "  std::vector<CatalogueParameter> parameters;",
         "  std::string (*call)(const AppLocalizations&);  // with the samples as arguments",
         "  // With the given values for the number parameters, in their order, and the samples for the",
         "  // text parameters; an integer parameter takes the value's whole part.",
         "  std::string (*callWithNumbers)(const AppLocalizations&, const std::vector<double>& numbers);",
         "};", "",
         "const std::vector<CatalogueEntry>& catalogueEntries();", "",
         "}  // namespace mensalo::i18n", ""]
    S = [HEADER_NOTE, '#include "src/generated/i18n/app_localizations_table.h"', "",
         "namespace mensalo::i18n {", "",
         "const std::vector<CatalogueEntry>& catalogueEntries() {",
         "  static const std::vector<CatalogueEntry> entries = {"]
    for key in keys:
        decl = decls.get(key, [])
        shown = text_placeholders(parsed_de[key])
        ps, args, numbered = [], [], []
        cases = first_select_cases(parsed_de[key])
        number_count = 0
        for p in decl:
            if p["type"] == "text":
                # A selector gets a case it names, so that the sample shows a real text.
                sample = cases.get(p["name"], f"<{p['name']}>")
                args.append(cpp_string(sample))
                numbered.append(cpp_string(sample))
            else:
                sample = "2"
                args.append("2")
                value = f"numbers.at({number_count})"
                number_count += 1
                numbered.append(f"static_cast<std::int64_t>({value})" if p["type"] == "integer" else value)
            ps.append("{%s, %s, %s, %s}" % (cpp_string(p["name"]), cpp_string(p["type"]),
                                             "true" if p["name"] in shown else "false", cpp_string(sample)))
        numbers = "numbers" if number_count else ""
        S.append("      {%s, {%s}, [](const AppLocalizations& l) { return l.%s(%s); },\n"
                 "       [](const AppLocalizations& l, const std::vector<double>& %s) { return l.%s(%s); }}," % (
            cpp_string(key), ", ".join(ps), key, ", ".join(args), numbers, key, ", ".join(numbered)))
    S += ["  };", "  return entries;", "}", "", "}  // namespace mensalo::i18n", ""]
    return "\n".join(H), "\n".join(S)


# --- loading and checking -----------------------------------------------------------------------


def load_catalogue(path, lang):
    with open(path, encoding="utf-8") as f:
        try:
            data = json.load(f)
        except json.JSONDecodeError as e:
            raise CatalogueError(f"{path}: not valid JSON: {e}")
    if not isinstance(data, dict) or data.get("language") != lang:
        raise CatalogueError(f"{path}: \"language\" must be \"{lang}\"")
    msgs = data.get("messages")
    if not isinstance(msgs, dict):
        raise CatalogueError(f"{path}: \"messages\" must be an object")
    for k, v in msgs.items():
        if not isinstance(v, str):
            raise CatalogueError(f"{path}: message {k} must be a string")
    return data


def check_declarations(path, decls):
    if not isinstance(decls, dict):
        raise CatalogueError(f"{path}: \"parameters\" must be an object")
    for key, plist in decls.items():
        if not isinstance(plist, list) or not plist:
            raise CatalogueError(f"{path}: parameters of {key} must be a non-empty list")
        seen = set()
        for p in plist:
            name, ptype = p.get("name"), p.get("type")
            if not isinstance(name, str) or not IDENT.fullmatch(name) or name in CPP_KEYWORDS:
                raise CatalogueError(f"{path}: {key}: parameter name {name!r} is not usable")
            if ptype not in PARAM_TYPES:
                raise CatalogueError(f"{path}: {key}: parameter {name} has unknown type {ptype!r}")
            if name in seen:
                raise CatalogueError(f"{path}: {key}: parameter {name} declared twice")
            seen.add(name)


def check_choice_types(nodes, params, where):
    for node in nodes:
        if node[0] == "plural" and params[node[1]] == "text":
            raise CatalogueError(f"{where}: plural on the text parameter {node[1]}")
        if node[0] == "select" and params[node[1]] != "text":
            raise CatalogueError(f"{where}: select on the number parameter {node[1]}")
        if node[0] == "compact" and params[node[1]] == "text":
            raise CatalogueError(f"{where}: compact number of the text parameter {node[1]}")
        if node[0] in ("plural", "select"):
            for sub in node[2].values():
                check_choice_types(sub, params, where)


def build(source_dir, languages):
    template_lang = languages[0]
    paths = {l: os.path.join(source_dir, f"app_{l}.json") for l in languages}
    cats = {l: load_catalogue(paths[l], l) for l in languages}
    decls = cats[template_lang].get("parameters", {})
    check_declarations(paths[template_lang], decls)
    for l in languages[1:]:
        if "parameters" in cats[l]:
            raise CatalogueError(f"{paths[l]}: parameters are declared in app_{template_lang}.json only")
    keys = sorted(cats[template_lang]["messages"])
    for k in keys:
        if not IDENT.fullmatch(k) or k in CPP_KEYWORDS:
            raise CatalogueError(f"{paths[template_lang]}: key {k!r} is not usable as an accessor name")
    unknown = set(decls) - set(keys)
    if unknown:
        raise CatalogueError(f"{paths[template_lang]}: parameters for unknown keys: {sorted(unknown)}")
    parsed = {}
    errors = []
    template_msgs = cats[template_lang]["messages"]
    for l in languages:
        msgs = cats[l]["messages"]
        missing = sorted(set(keys) - set(msgs))
        extra = sorted(set(msgs) - set(keys))
        if missing:
            errors.append(f"{paths[l]}: missing keys: {', '.join(missing)}")
        if extra:
            errors.append(f"{paths[l]}: keys not in app_{template_lang}.json: {', '.join(extra)}")
        parsed[l] = {}
        for k in keys:
            if k not in msgs:
                continue
            where = f"{paths[l]}: {k}"
            try:
                nodes = Parser(msgs[k], where).parse()
                declared = {p["name"]: p["type"] for p in decls.get(k, [])}
                used = parameters_used(nodes)
                if used != set(declared):
                    raise CatalogueError(
                        f"{where}: uses parameters {sorted(used)} but declares {sorted(declared)}")
                check_choice_types(nodes, declared, where)
                if l != template_lang and k in parsed[template_lang]:
                    # Each translation shows the values its German text shows, no more, no fewer.
                    shown = text_placeholders(nodes)
                    template_shown = text_placeholders(parsed[template_lang][k])
                    if shown != template_shown:
                        raise CatalogueError(
                            f"{where}: shows the values {sorted(shown)} but app_{template_lang}.json "
                            f"shows {sorted(template_shown)}")
                if not declared and not msgs[k]:
                    raise CatalogueError(f"{where}: empty text")
                if msgs[k].count("\n") != template_msgs[k].count("\n"):
                    raise CatalogueError(f"{where}: line breaks differ from app_{template_lang}.json")
                parsed[l][k] = nodes
            except CatalogueError as e:
                errors.append(str(e))
    if errors:
        raise CatalogueError("\n".join(errors))
    return keys, decls, parsed


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--source-dir", required=True)
    ap.add_argument("--out", required=True, help="folder for the generated files")
    ap.add_argument("--languages", required=True, help="comma-separated, the template language first")
    ap.add_argument("--check-only", action="store_true")
    args = ap.parse_args(argv)
    languages = args.languages.split(",")
    try:
        keys, decls, parsed = build(args.source_dir, languages)
    except CatalogueError as e:
        print(f"l10n_gen: {e}", file=sys.stderr)
        return 1
    if args.check_only:
        return 0
    os.makedirs(args.out, exist_ok=True)
    write(os.path.join(args.out, "app_localizations.h"), gen_base_header(keys, decls, languages))
    write(os.path.join(args.out, "app_localizations.cc"), gen_lookup_source(languages))
    for l in languages:
        write(os.path.join(args.out, f"app_localizations_{l}.h"), gen_lang_header(l, keys, decls))
        write(os.path.join(args.out, f"app_localizations_{l}.cc"), gen_lang_source(l, keys, decls, parsed[l]))
    th, ts = gen_table(keys, decls, parsed[languages[0]])
    write(os.path.join(args.out, "app_localizations_table.h"), th)
    write(os.path.join(args.out, "app_localizations_table.cc"), ts)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
