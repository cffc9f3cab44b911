#!/usr/bin/env python3
"""check-includes.py - keeps every include of the program and the SDK pointing
down the tree: a folder may include its own files and those of the folders
below it, never one above. It also keeps every function body on a floor its
declaration may reach: a body defined above its declaration makes the lower
floor link only beside the higher one.

Program order, from the ground up, and why each floor sits where it does:
  platform       the Linux layers under everything; knows nothing of Vantor.
  app/core       types, maths, units, events, the debug log, static tables and
                 the program-wide state record (its header only names the
                 model's classes, so everything above may include it).
  model/layers   the cut-setting record and palette: plain records that
                 shapes point at, so they sit under the shapes.
  model/shapes   shapes, paths, text and fonts, with the path helpers the
                 shapes call themselves (walker, grid, containment tree, array
                 settings, clone set). What they need of the open document
                 comes through ShapeHost, which the document implements.
  model/document the open document, its project and shape-list files, device
                 profiles and the preferences record.
  model/undo     the commands change shapes, layers and the document, so they
                 sit above all three.
  geometry       operations over shapes that record undo steps.
  job            turns the document into a cut plan.
  CoreGui/laser  connections and protocols encode the plan. The model reaches
                 the active protocol and the device types only through hooks
                 that this layer installs.
  io             translators; some read machine job files, so they sit above
                 the protocols.
  vision         camera capture, calibration, the overlay and the tag marker
                 history (vision/markers), used by the camera dialogs; its
                 sub-folders share one floor.
  CoreGui        the laser status line widget, used by the main window.
  ui             canvas, commands, dialogs and wizards; its sub-folders by
                 concern (ui/alerts, ui/machine, ui/theme, ui/widgets,
                 ui/dialogs/camera, ui/docks/camera and the ones
                 ARCHITECTURE.md lists) sit on the same floor.
  ui/mainwindow  the main window and its form build on all of ui/; the rest
                 of ui/ reaches the window through its hooks and interfaces.
  app/program    the entry and start-up build everything, so they are the roof.

plugins/ is a tree of its own that includes nothing of the program or the
SDK. The SDK is checked by the link graph of its libraries (utils under
param and transfer, TvkCal alone, executor over utils, param and TvkCal,
kmx2dllx64 over all of them), and no program folder includes SDK sources:
the program reaches the SDK only through the flat interface it loads at run
time.

It keeps every file write of the program in one place: QSaveFile appears in
no code but app/core/atomicfile.cpp, whose saveFileAtomically checks every
write, the flush and the commit (on Debian's Qt a commit alone renames a cut
file over the old one), so no writer can leave a step out.

It keeps every picture decode in one place too: no code but
model/shapes/imagedecoder.cpp holds a QImageReader, calls the toolkit's
fromData, load or loadFromData of a QImage, QPixmap or QBitmap, builds one
of them from a file name, or calls OpenCV's imread or imdecode, so no
picture is decoded past the bound of decodePicture, which reads the size
the picture's own header states. Pictures compiled into the program, named
by a literal, are the program's own and pass; icons (QIcon) are drawn by the
icon engine.

It then reads ARCHITECTURE.md, the map of the tree, against the tree: its
floors, the folders it names and the hooks it lists under their installers
(see "The map against the tree" below), so the map cannot drift.

Usage: check-includes.py [--root DIR]. Prints one line per wrong include, per
body above its declaration and per difference between the map and the tree,
and exits 1 when there is any.
"""

import argparse
import os
import re
import sys

PROGRAM_ORDER = [
    "platform",
    "app/core",
    "model/layers",
    "model/shapes",
    "model/document",
    "model/undo",
    "geometry",
    "job",
    "CoreGui/laser",
    "io",
    "vision",
    "CoreGui",
    "ui",
    "ui/mainwindow",
    "app/program",
]

# SDK folder -> the SDK folders it may include besides its own (the libraries
# it links against, directly or through another).
SDK_FOLDERS = {
    "sdk/inc/utils": "utils",
    "sdk/src/utils": "utils",
    "sdk/param": "param",
    "sdk/transfer": "transfer",
    "sdk/calib": "TvkCal",
    "sdk/executor": "executor",
    "sdk/capi": "kmx2dllx64",
}
SDK_MAY_INCLUDE = {
    "utils": set(),
    "param": {"utils"},
    "transfer": {"utils"},
    "TvkCal": set(),
    "executor": {"utils", "param", "TvkCal"},
    "kmx2dllx64": {"utils", "param", "executor", "transfer", "TvkCal"},
}

# Folders whose sources stand apart from both trees.
STANDALONE = ["plugins"]

# Includes that may point upward, each with its reason. Keep it short.
ALLOWED_EXCEPTIONS = {
    # ("from/file.cpp", "to/file.h"): "reason",
    ("sdk/calib/taglenpar.h", "sdk/param/galvocalpar.h"):
        "a header-only record shared with param; nothing is linked",
    ("sdk/executor/executor.h", "sdk/transfer/devpar.h"):
        "the found-board record, a plain struct the executor copies whole",
    ("sdk/executor/executor.h", "sdk/transfer/transfer.h"):
        "the card's transport, reached only through its virtual calls; nothing is linked",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".cc")
# Not program sources: tests and benchmarks may include anything they test.
SKIPPED_TOP = {"tests", "bench", "res", "scripts", "cmake"}
INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
SDK_ROOTS = ["sdk/inc", "sdk/src", "sdk"]


def longest_prefix(path, prefixes):
    best = None
    for p in prefixes:
        if (path == p or path.startswith(p + "/")) and (best is None or len(p) > len(best)):
            best = p
    return best


def classify(path):
    """('program', level index) | ('sdk', library) | ('standalone', name) | (None, None)."""
    sdk = longest_prefix(path, SDK_FOLDERS)
    if sdk:
        return "sdk", SDK_FOLDERS[sdk]
    if path.startswith("sdk/"):
        return "sdk", None
    top = longest_prefix(path, STANDALONE)
    if top:
        return "standalone", top
    level = longest_prefix(path, PROGRAM_ORDER)
    if level:
        return "program", PROGRAM_ORDER.index(level)
    return None, None


def resolve(root, including, text):
    """The tree path an include names, or None when it is not in the tree."""
    here = os.path.dirname(including)
    bases = [here, ""] + SDK_ROOTS
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, text))
        if candidate.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel == ".":
            # Build trees (build/, build-asan/, any folder CMake configured)
            # and hidden folders hold no sources of ours.
            dirnames[:] = [d for d in dirnames
                           if d not in SKIPPED_TOP and not d.startswith((".", "build"))
                           and not os.path.isfile(os.path.join(dirpath, d, "CMakeCache.txt"))]
            rel = ""
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield (rel + "/" + name) if rel else name


def level_name(kind, value):
    if kind == "program":
        return PROGRAM_ORDER[value]
    return str(value)


def may_reach(kind, value, tkind, tvalue):
    """Why a file of (kind, value) may not reach a file of (tkind, tvalue), or None."""
    if kind == "program":
        if tkind == "sdk":
            return "sdk"
        if tkind == "standalone":
            return "standalone"
        if tkind == "program" and tvalue > value:
            return "above"
    elif kind == "sdk":
        if tkind != "sdk":
            return "program"
        if value is None or tvalue is None:
            return "unowned"
        if tvalue != value and tvalue not in SDK_MAY_INCLUDE[value]:
            return "unlinked"
    elif kind == "standalone" and (tkind != "standalone" or tvalue != value):
        return "outside"
    return None


def check(root):
    problems = []
    for path in source_files(root):
        kind, value = classify(path)
        if kind is None:
            problems.append(f"{path}: its folder is in no layer of the include check; "
                            f"add it to scripts/check-includes.py and ARCHITECTURE.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE_RE.finditer(text):
            target = resolve(root, path, match.group(2))
            if target is None or target == path:
                continue
            if (path, target) in ALLOWED_EXCEPTIONS:
                continue
            line = text.count("\n", 0, match.start()) + 1
            tkind, tvalue = classify(target)
            where = f"{path}:{line}: includes \"{match.group(2)}\""
            why = may_reach(kind, value, tkind, tvalue)
            if why == "sdk":
                problems.append(f"{where}, an SDK source; the program reaches the SDK "
                                f"only through the flat interface loaded at run time")
            elif why == "standalone":
                problems.append(f"{where}, which belongs to {tvalue}/, a tree of its own")
            elif why is not None:
                problems.append(f"{where}: {reach_reason(why, kind, value, tkind, tvalue)}")
    return problems


def reach_reason(why, kind, value, tkind, tvalue):
    return {
        "above": f"{level_name(tkind, tvalue)} sits above {level_name(kind, value)}",
        "program": "the SDK includes nothing of the program",
        "unowned": "an SDK folder that no library owns",
        "unlinked": f"{value} does not link against {tvalue}",
        "outside": f"{value}/ includes nothing outside itself",
        "sdk": "the program reaches the SDK only through its flat interface",
        "standalone": f"{tvalue}/ is a tree of its own",
    }[why]


# Bodies on the floor of their declaration. A function declared on one floor
# and defined on a higher one links only where the higher floor is linked
# too, however tidy the includes are. The scan below reads declarations and
# bodies at namespace scope (comments, literals and preprocessor lines
# blanked): a member's declaration is the file that defines its class, a
# free function's every file that declares it with the body's parameter
# types (operators included), or every file that declares its name when none
# has them. A body is refused only when none of those declarations sits where
# the body's folder may be reached from, so a file's own classes and its local
# helpers never count against it, and an overload declared on a higher floor
# never covers a lower floor's overload defined beside it.

BLANK_RE = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*",
    re.S | re.M)
SCOPE_TOKEN_RE = re.compile(r"[{};]")
NAMESPACE_RE = re.compile(r"^\s*(?:inline\s+)?namespace\b\s*([\w:]*)\s*$")
TEMPLATE_PREFIX_RE = re.compile(r"^\s*template\s*<")
CLASS_RE = re.compile(
    r"^\s*(?:class|struct|union)\b\s*(?:\[\[.*?\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?"
    r"(?:[A-Z_][A-Z0-9_]*\s+)*(\w+)\s*(?:<.*>)?\s*(?:final\b)?\s*(?::.*)?$", re.S)
LEADING_MACRO_RE = re.compile(r"^\s*[A-Z][A-Z0-9_]*\s*\(")
DEFAULTED_RE = re.compile(r"^\s*(?:const\s*)?(?:noexcept\s*)?=\s*default\s*$")
# An operator's name up to its parameter list: a symbol, () or [], or the
# type of a conversion.
OPERATOR_RE = re.compile(r"\boperator\b\s*(\(\s*\)|\[\s*\]|(?:new|delete)\s*(?:\[\s*\])?|[^\w\s()]+|[\w:<>*&\s]+?)\s*(?=\()")
NOT_A_FUNCTION = {"return", "typedef", "using", "friend", "static_assert", "decltype",
                  "sizeof", "alignof", "if", "while", "for", "switch", "new", "delete"}


def blank(text):
    return BLANK_RE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def skip_template_prefix(st):
    """The statement after a leading template<...> clause."""
    m = TEMPLATE_PREFIX_RE.match(st)
    if not m:
        return st
    depth, i = 1, m.end()
    while i < len(st) and depth:
        depth += {"<": 1, ">": -1}.get(st[i], 0)
        i += 1
    return st[i:]


def close_paren(st, i):
    """The index after the parenthesis that closes the one at st[i]."""
    depth = 0
    while i < len(st):
        if st[i] == "(":
            depth += 1
        elif st[i] == ")":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(st)


def name_before(st, end):
    """The qualified name ending just before st[end] as its parts, and where it starts."""
    i, parts = end, []
    while True:
        while i and st[i - 1].isspace():
            i -= 1
        j = i
        while j and (st[j - 1].isalnum() or st[j - 1] == "_"):
            j -= 1
        if j == i:
            return parts, i
        name, k = st[j:i], j
        while k and st[k - 1].isspace():
            k -= 1
        if k and st[k - 1] == "~":
            name, k = "~" + name, k - 1
        parts.insert(0, name)
        while k and st[k - 1].isspace():
            k -= 1
        if k < 2 or st[k - 2:k] != "::":
            return parts, k
        k -= 2
        while k and st[k - 1].isspace():
            k -= 1
        if k and st[k - 1] == ">":  # template arguments of the qualifier
            depth = 0
            while k:
                k -= 1
                depth += {">": 1, "<": -1}.get(st[k], 0)
                if depth == 0:
                    break
        i = k


def function_of(st):
    """(parts, rest after the parameter list, text before the name) of the function a
    namespace-scope statement declares or defines, or None."""
    st = skip_template_prefix(st)
    while True:  # function-like macros written without a semicolon
        m = LEADING_MACRO_RE.match(st)
        if not m:
            break
        st = st[close_paren(st, m.end() - 1):]
    paren = st.find("(")
    if paren < 0:
        return None
    op = OPERATOR_RE.search(st)
    if op and op.start() < paren:  # the name may hold the first parenthesis: operator()
        paren = op.end()
        parts, start = operator_name(st, op)
    else:
        parts, start = name_before(st, paren)
    if not parts or parts[0] in NOT_A_FUNCTION or "=" in st[:start]:
        return None
    before = st[:start].split()
    if len(parts) == 1 and (not before or before[-1] in NOT_A_FUNCTION):
        return None
    end = close_paren(st, paren)
    return parts, st[end:], before, st[paren + 1:end - 1]


def operator_name(st, op):
    """The qualified name of the operator OPERATOR_RE found, and where it starts."""
    symbol = re.sub(r"\s+", " ", op.group(1)).strip()
    name = "operator" + (" " + symbol if symbol[0].isalnum() or symbol[0] == "_"
                         else symbol.replace(" ", ""))
    k = op.start()
    while k and st[k - 1].isspace():
        k -= 1
    if k >= 2 and st[k - 2:k] == "::":
        qualifier, start = name_before(st, k - 2)
        if qualifier:
            return qualifier + [name], start
    return [name], op.start()


def static_member(st):
    """(name, parameter list) of the static member function a statement in a class
    declares or defines, or None."""
    m = re.search(r"\bstatic\b", st)
    fn = function_of(st[m.start():]) if m else None
    if not fn or len(fn[0]) != 1:
        return None
    return fn[0][0], fn[3]


def scan_scopes(text, members=False):
    """Yields (event, parts or class name, line, namespaces, before, in_anonymous,
    extra) for every class defined ("class"), every function declared ("decl") or
    given a body ("body", extra the parameter list) at namespace scope, and the
    end of each such body ("end", extra its (start, end) offsets in the text).
    With members, also every static member function a class declares ("static",
    parts the class path and the name, extra the parameter list).
    Scope stack entries: ("ns", name), ("class", name), ("body", parts, start),
    ("other", None)."""
    stack, last, counted, line = [], 0, 0, 1
    for m in SCOPE_TOKEN_RE.finditer(text):
        st, tok, last_start = text[last:m.start()], m.group(0), last
        last = m.end()
        at_ns = all(e[0] == "ns" for e in stack)
        path = [e[1] for e in stack if e[0] in ("ns", "class") and e[1]]
        anonymous = any(e[0] == "ns" and e[1] is None for e in stack)
        here = last_start + len(st) - len(st.lstrip())
        line += text.count("\n", counted, here)  # statements come in order
        counted = here
        if tok == "}":
            if stack:
                top = stack.pop()
                if top[0] == "body":
                    yield "end", top[1], line, path, None, anonymous, (top[2], m.end())
            continue
        if tok == "{":
            ns = NAMESPACE_RE.match(st)
            if ns:
                stack.append(("ns", ns.group(1) or None))
                continue
            if re.match(r"^\s*extern\s*$", st):
                stack.append(("ns", ""))
                continue
            bare = skip_template_prefix(st)
            cls = None if re.match(r"^\s*enum\b", bare) else CLASS_RE.match(bare)
            if cls:
                if at_ns or stack[-1][0] == "class":
                    yield "class", "::".join(path + [cls.group(1)]), line, path, None, anonymous, None
                stack.append(("class", cls.group(1)))
                continue
            fn = function_of(st) if at_ns else None
            if fn:
                yield "body", fn[0], line, path, fn[2], anonymous, fn[3]
                stack.append(("body", fn[0], last_start))
            else:
                member = static_member(st) if members and stack and stack[-1][0] == "class" else None
                if member:
                    yield "static", path + [member[0]], line, path, None, anonymous, member[1]
                stack.append(("other", None))
            continue
        if at_ns:  # a statement ending in ';'
            fn = function_of(st)
            if fn:
                parts, rest, before, params = fn
                if len(parts) > 1 and DEFAULTED_RE.match(rest):
                    yield "body", parts, line, path, before, anonymous, params
                elif len(parts) == 1:
                    yield "decl", parts, line, path, before, anonymous, params
        elif stack[-1][0] == "class" and re.match(r"^\s*friend\b", st):
            # A friend function is declared in the namespace around its class.
            fn = function_of(re.sub(r"^\s*friend\b", "", st))
            if fn and len(fn[0]) == 1:
                namespaces = [e[1] for e in stack if e[0] == "ns" and e[1]]
                yield "decl", fn[0], line, namespaces, fn[2], anonymous, fn[3]
        elif members and stack[-1][0] == "class":
            member = static_member(st)
            if member:
                yield "static", path + [member[0]], line, path, None, anonymous, member[1]


def lookup(table, namespaces, parts):
    """The files the table names for a name written inside the given namespaces."""
    for k in range(len(namespaces), -1, -1):
        hit = table.get("::".join(namespaces[:k] + parts))
        if hit:
            return hit
    return set()


TYPE_WORDS = {"int", "char", "bool", "double", "float", "long", "short", "unsigned",
              "signed", "void", "auto", "const", "volatile", "wchar_t", "char8_t",
              "char16_t", "char32_t", "struct", "class", "enum", "typename"}


def signature(params):
    """The parameter types of a parameter list, written one way: names, default
    values, qualifiers and spacing left out, so a declaration and its body agree."""
    params, depth, cuts = params.strip(), 0, [-1]
    for i, c in enumerate(params):
        depth += {"(": 1, "<": 1, "[": 1, "{": 1, ")": -1, ">": -1, "]": -1, "}": -1}.get(c, 0)
        if c == "," and depth == 0:
            cuts.append(i)
    types = []
    for a, b in zip(cuts, cuts[1:] + [len(params)]):
        p = params[a + 1:b]
        depth = 0
        for i, c in enumerate(p):  # a default value
            depth += {"(": 1, "<": 1, "[": 1, "{": 1, ")": -1, ">": -1, "]": -1, "}": -1}.get(c, 0)
            if c == "=" and depth == 0:
                p = p[:i]
                break
        p = re.sub(r"\b\w+\s*::\s*", "", p)       # namespace and class qualifiers
        words = re.findall(r"\w+|\.\.\.|[^\w\s]", p)
        if len(words) > 1 and re.fullmatch(r"\w+", words[-1]) and words[-1] not in TYPE_WORDS:
            words.pop()  # the parameter's name
        if "*" not in words and "&" not in words and "(" not in words:
            words = [w for w in words if w != "const"]  # a by-value parameter's own const
        types.append(" ".join(words))
    return tuple(types) if types != [""] and types != ["void"] else ()


def read_blanked(root, files):
    """Every checked file's text with comments, literals and preprocessor lines blanked."""
    texts = {}
    for path in files:
        if classify(path)[0] is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            texts[path] = blank(f.read())
    return texts


def check_bodies(texts, spans=None):
    """Bodies above their declaration. A free function's body is matched to the
    declarations of its name with the same parameter types (operators too), and to
    every declaration of its name when none has them. Fills spans, when given, with
    each file's function bodies: (start, end, parts)."""
    classes, functions, bodies = {}, {}, []
    for path, text in texts.items():
        for event, what, line, namespaces, before, anonymous, extra in scan_scopes(text):
            if event == "class":
                classes.setdefault(what, set()).add(path)
            elif event == "decl":
                overloads = functions.setdefault("::".join(namespaces + what), {})
                overloads.setdefault(signature(extra), set()).add(path)
            elif event == "end":
                if spans is not None:
                    spans.setdefault(path, []).append((extra[0], extra[1], what))
            elif len(what) > 1 or (path.endswith(".cpp") and not anonymous
                                   and "static" not in before and "inline" not in before):
                bodies.append((path, line, namespaces, what, extra))
    problems = []
    for path, line, namespaces, parts, params in bodies:
        declared = lookup(classes, namespaces, parts[:-1]) if len(parts) > 1 else set()
        if not declared:
            overloads = lookup(functions, namespaces, parts) or {}
            declared = overloads.get(signature(params)) or set().union(*overloads.values())
        kind, value = classify(path)
        refused = sorted(d for d in declared if may_reach(*classify(d), kind, value))
        if declared and len(refused) == len(declared):
            d = refused[0]
            dkind, dvalue = classify(d)
            why = may_reach(dkind, dvalue, kind, value)
            problems.append(f"{path}:{line}: defines {'::'.join(parts)}"
                            f"({', '.join(signature(params))}), declared in {d}: "
                            f"{reach_reason(why, dkind, dvalue, kind, value)}, so the "
                            f"declaring floor links only beside the defining one")
    return problems


# The map against the tree. ARCHITECTURE.md's lists that the tree can tell
# are read back and compared:
# - its floor table (the first table of the page) names the floors of
#   PROGRAM_ORDER that hold sources, in their order;
# - every folder of the program and the plug-ins that holds sources, and
#   every SDK library folder, is named on the page as a backticked path; the
#   sub-folders of a folder whose "## Inside" section hands its plan to a
#   file's head comment are named in that comment instead;
# - every backticked folder path on the page that lies in the program, the
#   SDK or the plug-ins is a folder, and the rows of an "## Inside `X`" table
#   lie under X;
# - in "## Reaching up", each paragraph that opens with "Installed" names its
#   installer as the first backticked path of that opening line, and the
#   hooks it lists (backticked `setX` or `Class::setX`) are installed there: a
#   call with a value in a file of the installer, or in an install function
#   (installX) that the installer calls, directly or through others. A
#   paragraph that opens with "No installer" lists hooks that nothing in the
#   program installs. Calls that clear a hook ({}, nullptr) install nothing,
#   and a listed hook must be declared somewhere in the tree;
# - the other way round, every hook a higher floor installs (see
#   declared_hooks) is listed there.

MAP_FILE = "ARCHITECTURE.md"
BACKTICK_RE = re.compile(r"`([^`\s]+)`")
MAP_HOOK_RE = re.compile(r"^(?:(\w+)::)?(set[A-Z]\w*)$")
INSTALL_FN_RE = re.compile(r"^install[A-Z]\w*$")
CLEARING_ARGS = {"", "{}", "nullptr", "NULL", "0", "Hook()", "{ }"}
HEAD_COMMENT_RE = re.compile(r"head comment of `([^`]+)`")


SAVE_FILE_RE = re.compile(r"\bQSaveFile\b")
SAVE_FILE_HOME = "app/core/atomicfile.cpp"


def check_save_files(texts):
    """Uses of QSaveFile in code (not comments) outside the one helper."""
    problems = []
    for path in sorted(texts):
        if path == SAVE_FILE_HOME:
            continue
        for m in SAVE_FILE_RE.finditer(texts[path]):
            line = texts[path].count("\n", 0, m.start()) + 1
            problems.append(f"{path}:{line}: uses QSaveFile; files are written through "
                            f"saveFileAtomically ({SAVE_FILE_HOME})")
    return problems


DECODE_HOME = "model/shapes/imagedecoder.cpp"
PICTURE_TYPES = r"Q(?:Image|Pixmap|Bitmap)"
# The reader itself, the static decoders and OpenCV's; the reader's static
# settings decode nothing.
DECODER_RE = re.compile(
    r"\bQImageReader\b(?!\s*::\s*(?:setAllocationLimit|allocationLimit|supportedImageFormats"
    r"|supportedMimeTypes|imageFormatsForMimeType)\b)"
    r"|\b" + PICTURE_TYPES + r"\s*::\s*fromData\b"
    r"|\b" + PICTURE_TYPES + r"\s*\(\s*\)\s*\.\s*(?:load|loadFromData)\s*\("
    r"|\bcv\s*::\s*(?:imread|imdecode)\b")
PICTURE_VARIABLE_RE = re.compile(r"\b" + PICTURE_TYPES + r"\b\s*[&*]?\s*(\w+)\s*(?=[;=({,)\[])")
STRING_VARIABLE_RE = re.compile(r"\bQString\b\s*&?\s*(\w+)\s*(?=[;=({,)])")


def check_decodes(texts):
    """Picture decodes in program code (not comments or literals) outside the one decoder."""
    picture_names = set()
    for path, text in texts.items():
        if classify(path)[0] == "program":
            picture_names.update(PICTURE_VARIABLE_RE.findall(text))
    member_re = (re.compile(r"\b(" + "|".join(sorted(map(re.escape, picture_names))) + r")\s*(?:\.|->)\s*"
                            r"(?:load|loadFromData)\s*\(") if picture_names else None)
    problems = []
    for path in sorted(texts):
        if path == DECODE_HOME or classify(path)[0] != "program":
            continue
        text = texts[path]
        strings = set(STRING_VARIABLE_RE.findall(text))
        found = [m.start() for m in DECODER_RE.finditer(text)]
        if member_re:
            found += [m.start() for m in member_re.finditer(text)]
        # A picture made from a file name the code holds: QImage(path).
        if strings:
            from_file = re.compile(r"\b" + PICTURE_TYPES + r"\b\s*(?:\w+\s*)?[({]\s*("
                                   + "|".join(sorted(map(re.escape, strings))) + r")\s*[,)}]")
            found += [m.start() for m in from_file.finditer(text)]
        for start in sorted(set(found)):
            line = text.count("\n", 0, start) + 1
            problems.append(f"{path}:{line}: decodes a picture; pictures are decoded through "
                            f"decodePicture ({DECODE_HOME})")
    return problems


def map_lines(root):
    try:
        with open(os.path.join(root, MAP_FILE), encoding="utf-8") as f:
            return f.read().split("\n")
    except OSError:
        return None


def map_sections(lines):
    """(heading, first line number, lines) of each part of the page, by heading."""
    sections, heading, start, body = [], "", 1, []
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            sections.append((heading, start, body))
            heading, start, body = line, number, []
        body.append((number, line))
    sections.append((heading, start, body))
    return sections


def table_folders(body):
    """(line, folder) of each row whose first cell is a backticked path."""
    rows = []
    for number, line in body:
        m = re.match(r"^\|\s*`([^`]+/?)`\s*\|", line)
        if m and "/" in m.group(1):
            rows.append((number, m.group(1).rstrip("/")))
    return rows


def tree_folders(files):
    """The folders of the program, the plug-ins and the SDK libraries the page must name."""
    folders = set()
    for path in files:
        kind, _ = classify(path)
        folder = os.path.dirname(path)
        if kind in ("program", "standalone") and folder:
            folders.add(folder)
        elif kind == "sdk" and longest_prefix(path, SDK_FOLDERS):
            folders.add(longest_prefix(path, SDK_FOLDERS))
    return folders


def head_comment(root, path):
    """The comment lines a file opens with, as one text."""
    lines = []
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                stripped = line.strip()
                if stripped.startswith("//"):
                    lines.append(stripped[2:])
                elif stripped and not stripped.startswith("#pragma"):
                    break
    except OSError:
        return None
    return " ".join(lines)


def in_tree_space(path):
    kind, _ = classify(path)
    return kind is not None or path.split("/")[0] in ("sdk", *STANDALONE)


def names_something(root, token):
    """Whether a path the page writes is a folder, a file or a source pair's stem."""
    full = os.path.join(root, token)
    if os.path.isdir(full) or os.path.isfile(full):
        return True
    folder, stem = os.path.split(full)
    return os.path.isdir(folder) and any(
        os.path.splitext(name)[0] == stem for name in os.listdir(folder))


def check_map_folders(root, files, lines):
    problems = []
    sections = map_sections(lines)
    named, written = {}, {}
    for number, line in enumerate(lines, 1):
        for token in BACKTICK_RE.findall(line):
            if "/" in token and not token.startswith(("/", ":")):
                named.setdefault(token.rstrip("/"), number)
                written.setdefault(token, number)

    # The floor table.
    floors = next((table_folders(body) for _, _, body in sections if table_folders(body)), [])
    listed = [folder for _, folder in floors]
    for number, folder in floors:
        if folder not in PROGRAM_ORDER:
            problems.append(f"{MAP_FILE}:{number}: the floor table lists `{folder}/`, which is "
                            f"no floor of PROGRAM_ORDER in scripts/check-includes.py")
    floors_in_tree = {PROGRAM_ORDER[classify(path)[1]] for path in files
                      if classify(path)[0] == "program"}
    for folder in PROGRAM_ORDER:
        if folder not in listed and folder in floors_in_tree:
            problems.append(f"{MAP_FILE}: the floor table does not list `{folder}/`, a floor "
                            f"of PROGRAM_ORDER in scripts/check-includes.py")
    known = [(n, f) for n, f in floors if f in PROGRAM_ORDER]
    for (_, lower), (number, upper) in zip(known, known[1:]):
        if PROGRAM_ORDER.index(upper) < PROGRAM_ORDER.index(lower):
            problems.append(f"{MAP_FILE}:{number}: the floor table lists `{upper}/` above "
                            f"`{lower}/`, but the include check puts it below")

    # The "Inside" tables and the folders whose plan is a head comment.
    delegated = {}
    for heading, start, body in sections:
        inside = re.match(r"^#+\s*Inside\s+`([^`]+)`", heading)
        if not inside:
            continue
        parent = inside.group(1).rstrip("/")
        for number, folder in table_folders(body):
            if not folder.startswith(parent + "/"):
                problems.append(f"{MAP_FILE}:{number}: `{folder}/` is listed inside "
                                f"`{parent}/`, but does not lie under it")
        plan = HEAD_COMMENT_RE.search(" ".join(line for _, line in body))
        if plan:
            comment = head_comment(root, plan.group(1))
            if comment is None:
                problems.append(f"{MAP_FILE}:{start}: the plan of `{parent}/` is the head "
                                f"comment of `{plan.group(1)}`, which is not in the tree")
            else:
                delegated[parent] = (plan.group(1), comment)

    # Entries with no folder, folders with no entry.
    for token, number in sorted(written.items(), key=lambda item: item[1]):
        if in_tree_space(token) and not re.search(r"[*?<{]", token) \
                and not names_something(root, token.rstrip("/")):
            what = "folder" if token.endswith("/") else "folder or file"
            problems.append(f"{MAP_FILE}:{number}: `{token}` names no {what} of the tree")
    for folder in sorted(tree_folders(files)):
        if folder in named:
            continue
        owner = longest_prefix(folder, delegated)
        if owner and owner != folder:
            plan, comment = delegated[owner]
            relative = folder[len(owner) + 1:]
            if re.search(r"(?<![\w/])" + re.escape(folder) + r"(?![\w])", comment) or \
                    re.search(r"(?<![\w/])" + re.escape(relative) + "/", comment):
                continue
            problems.append(f"{folder}/: a folder the head comment of {plan} does not name, "
                            f"though {MAP_FILE} hands it the plan of {owner}/")
            continue
        problems.append(f"{folder}/: a folder of the tree that {MAP_FILE} does not name")
    return problems


def map_hook_groups(lines):
    """(line, installer or None, [(line, hook)]) of each installer paragraph of the
    "Reaching up" part."""
    groups, current, inside = [], None, False
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            inside = bool(re.match(r"^#+\s*Reaching up", line))
            current = None
            continue
        if not inside:
            continue
        if re.match(r"^Installed\b", line):
            paths = [t for t in BACKTICK_RE.findall(line) if "/" in t]
            current = (number, paths[0] if paths else "", [])
            groups.append(current)
        elif re.match(r"^No installer\b", line):
            current = (number, None, [])
            groups.append(current)
        elif not line.strip():
            current = None  # a paragraph ends its installer's list
        if current is None:
            continue
        for token in BACKTICK_RE.findall(line):
            if MAP_HOOK_RE.match(token):
                current[2].append((number, token))
    return groups


def call_args(text, open_paren):
    depth = 0
    for i in range(open_paren, len(text)):
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        if depth == 0:
            return text[open_paren + 1:i].strip()
    return text[open_paren + 1:].strip()


def is_declaration(text, start):
    """Whether the name at text[start] is declared or defined there rather than called."""
    i = start
    while True:
        while i and text[i - 1].isspace():
            i -= 1
        if i >= 2 and text[i - 2:i] == "::":  # a qualifier: look before it
            i -= 2
            while i and text[i - 1].isspace():
                i -= 1
            while i and (text[i - 1].isalnum() or text[i - 1] == "_"):
                i -= 1
            continue
        break
    if i >= 2 and text[i - 2:i] == "->":
        return False
    if not i or not (text[i - 1].isalnum() or text[i - 1] in "_*&>"):
        return False
    j = i
    while j and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i] not in ("return", "else", "co_return", "throw")


def hook_installers(texts, spans, hooks):
    """For each hook name: the files that install it, with the files that call the
    install functions doing so, directly or through others."""
    # Every hook's name starts with "set": one prefix keeps the scan fast.
    tails = sorted((h[3:] for h in hooks), key=len, reverse=True)
    call_re = re.compile(r"\b(set(?:" + "|".join(tails or ["(?!)"]) + r")\b|install[A-Z]\w*)\s*\(")
    qualifier_re = re.compile(r"(\w+)\s*::\s*$")
    installs, install_calls, declared = {}, {}, set()
    for path, text in texts.items():
        for m in call_re.finditer(text):
            name = m.group(1)
            if m.start() and text[m.start() - 1] == ".":
                continue  # a member of some object, not the hook
            if is_declaration(text, m.start()):
                declared.add(name)
                continue
            within = [parts for s, e, parts in spans.get(path, []) if s <= m.start() < e]
            fn = within[-1][-1] if within else None
            if INSTALL_FN_RE.match(name):
                install_calls.setdefault(name, set()).add((path, fn))
                continue
            if call_args(text, m.end() - 1) in CLEARING_ARGS:
                continue
            qualifier = qualifier_re.search(text, max(0, m.start() - 80), m.start())
            installs.setdefault(name, []).append(
                (qualifier.group(1) if qualifier else None, path, fn))

    def reach(path, fn, seen):
        """The file of a call in function fn, and the files that reach fn when it
        is an install function."""
        found = {path}
        if fn and INSTALL_FN_RE.match(fn) and fn not in seen:
            seen.add(fn)
            for caller, caller_fn in install_calls.get(fn, ()):
                found |= reach(caller, caller_fn, seen)
        return found

    result = {}
    for name, sites in installs.items():
        result[name] = [(qualifier, path, reach(path, fn, set())) for qualifier, path, fn in sites]
    return result, declared


def installer_matches(installer, path):
    base = installer.rstrip("/")
    return path == base or path.startswith(base + "/") or os.path.splitext(path)[0] == base


def check_map_hooks(texts, spans, lines):
    groups = map_hook_groups(lines)
    hooks = {MAP_HOOK_RE.match(h).group(2) for _, _, listed in groups for _, h in listed}
    sites, declared = hook_installers(texts, spans, hooks)
    problems = []
    for lead, installer, listed in groups:
        if installer == "":
            problems.append(f"{MAP_FILE}:{lead}: an installer paragraph whose opening line "
                            f"names no installer as a backticked path")
            continue
        for number, hook in listed:
            qualifier, name = MAP_HOOK_RE.match(hook).groups()
            found = [(path, reached) for q, path, reached in sites.get(name, [])
                     if not (qualifier and q and q != qualifier)]
            where = ", ".join(sorted({path for path, _ in found}))
            if name not in declared:
                problems.append(f"{MAP_FILE}:{number}: `{hook}` names no hook the tree declares")
            elif installer is None:
                if found:
                    problems.append(f"{MAP_FILE}:{number}: `{hook}` is listed with no "
                                    f"installer, but {where} installs it")
            elif not found:
                problems.append(f"{MAP_FILE}:{number}: `{hook}` is listed as installed by "
                                f"`{installer}`, but nothing in the program installs it")
            elif not any(installer_matches(installer, p) for _, reached in found for p in reached):
                problems.append(f"{MAP_FILE}:{number}: `{hook}` is listed as installed by "
                                f"`{installer}`, but {where} installs it")
    return problems


# A hook, for the check that the map lists every one the code installs: a
# free function or a static member named setX, declared in a header of one
# floor with one parameter that the lower floor calls back or holds for the
# higher one (a function, a named hook type, a pointer to an object), and
# called with a value from a file of a higher floor. Setters of plain values
# (numbers, flags, texts, lists) are no hooks.
VALUE_TYPES = {"QString", "QStringList", "QByteArray", "QList", "QVector", "QMap", "QHash", "QSet",
               "QVariant", "QPoint", "QPointF", "QSize", "QSizeF", "QRect", "QRectF", "QColor",
               "optional", "vector", "string", "size_t", "qreal", "qint64", "quint16", "quint32"}
INT_TYPE_RE = re.compile(r"^u?int(?:8|16|32|64)_t$")


def is_hook_parameter(params):
    types = signature(params)
    if len(types) != 1:
        return False
    words = types[0].split()
    if words[-1] in ("&", "&&") and "const" not in words:
        return False  # a record the setter fills in
    words = [w for w in words if w not in ("const", "&", "&&")]
    if not words:
        return False
    if "(" in words or words[0] == "function":
        return True  # a function pointer or a std::function
    if words[-1] == "*":
        words = words[:-1]
        return bool(words) and not all(w in TYPE_WORDS for w in words)
    return not (words[0] in VALUE_TYPES or all(w in TYPE_WORDS or INT_TYPE_RE.match(w) for w in words))


def declared_hooks(texts):
    """(qualifier, name) -> (declaring header, its floor) of every hook of the
    program: the qualifier is the class of a static member, None for a free function."""
    hooks = {}
    for path, text in texts.items():
        kind, floor = classify(path)
        if kind != "program" or not path.endswith(".h"):
            continue
        for event, what, _, _, _, anonymous, params in scan_scopes(text, members=True):
            if event not in ("decl", "static") or anonymous or not MAP_HOOK_RE.match(what[-1]):
                continue
            if not is_hook_parameter(params):
                continue
            qualifier = what[-2] if event == "static" else None
            hooks.setdefault((qualifier, what[-1]), (path, floor))
    return hooks


def unlisted_hooks(texts, lines):
    """Hooks that a higher floor installs but "Reaching up" does not list."""
    listed = set()
    for _, _, entries in map_hook_groups(lines):
        for _, token in entries:
            listed.add(MAP_HOOK_RE.match(token).groups())
    hooks = declared_hooks(texts)
    if not hooks:
        return []
    names = sorted({name for _, name in hooks}, key=len, reverse=True)
    call_re = re.compile(r"\b(" + "|".join(names) + r")\s*\(")
    qualifier_re = re.compile(r"(\w+)\s*::\s*$")
    problems, reported = [], set()
    for path in sorted(texts):
        kind, floor = classify(path)
        if kind != "program":
            continue
        text = texts[path]
        for m in call_re.finditer(text):
            name = m.group(1)
            before = text[max(0, m.start() - 2):m.start()]
            if before.endswith(".") or before == "->" or is_declaration(text, m.start()):
                continue
            if call_args(text, m.end() - 1) in CLEARING_ARGS:
                continue
            q = qualifier_re.search(text, max(0, m.start() - 80), m.start())
            qualifier = q.group(1) if q else None
            key = (qualifier, name) if (qualifier, name) in hooks else (None, name)
            if key not in hooks or key in reported:
                continue
            header, declared_floor = hooks[key]
            if floor <= declared_floor:
                continue
            shown = "::".join(k for k in key if k)
            if key in listed or (key[0] and (None, name) in listed):
                continue
            reported.add(key)
            number = text.count("\n", 0, m.start()) + 1
            problems.append(f"{path}:{number}: installs `{shown}`, a hook of {header} that "
                            f"{MAP_FILE} does not list under \"Reaching up\"")
    return problems


def check_map(root, files, texts, spans):
    lines = map_lines(root)
    if lines is None:
        return [f"{MAP_FILE}: the map of the tree is missing"]
    return (check_map_folders(root, files, lines) + check_map_hooks(texts, spans, lines)
            + unlisted_hooks(texts, lines))


def report(problems, failed, passed):
    """Prints each problem, then the check's closing line."""
    for p in problems:
        print(p)
    print(failed.format(len(problems)) if problems else passed)


def main():
    parser = argparse.ArgumentParser(description="Checks that includes point down the tree.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    problems = check(root)
    report(problems, "include check: {} wrong include(s)", "include check: every include points down the tree")
    files = list(source_files(root))
    texts, spans = read_blanked(root, files), {}
    bodies = check_bodies(texts, spans)
    report(bodies, "body check: {} body(ies) above their declaration",
           "body check: every body sits on the floor of its declaration")
    saves = check_save_files(texts)
    report(saves, "save check: {} QSaveFile use(s) outside " + SAVE_FILE_HOME,
           "save check: every file write goes through saveFileAtomically")
    decodes = check_decodes(texts)
    report(decodes, "decode check: {} picture decode(s) outside " + DECODE_HOME,
           "decode check: every picture is decoded through decodePicture")
    drift = check_map(root, files, texts, spans)
    for p in drift:
        print(p)
    if drift:
        print(f"map check: {len(drift)} difference(s) between {MAP_FILE} and the tree")
    else:
        print(f"map check: {MAP_FILE} matches the tree")
    return 1 if problems or bodies or saves or decodes or drift else 0


if __name__ == "__main__":
    sys.exit(main())
