#!/usr/bin/env python3
"""Names every free function or member function declared in a header of a
lower folder and defined only in a higher one (out of line, by its qualified
name): a call that runs up the layers although no include does. The order is
base < core < gui between the libraries; inside core the devices stand
beneath data, document and files (which call each other), and inside
core/devices the order is buffers, identity, sensors, links, box,
installation, the families, then the manager.
A declaration in a higher header as well does not excuse it.

Run as: checkCalls.py <src folder>

It reads the sources as text: comments, strings and preprocessor lines are
dropped, braces give the scopes (namespace, class, body), and a statement at
namespace or class scope whose name is followed by a parameter list is a
function. Names are compared whole (Class::Method), so overloads count as one;
what it does not see: calls through a function pointer, a virtual function
overridden above (the seams), templates and macros that make functions.
"""

import os
import re
import sys

LIBRARIES = ["base", "core", "gui"]
DEVICE_FOLDERS = {
    "buffers": 0, "identity": 1, "sensors": 2, "links": 3, "box": 4, "install": 5,
    "serial": 6, "multi": 6, "command": 6, "simulated": 6, "manager": 7,
}
# The rest of the model, side by side above every folder of the devices.
ABOVE_DEVICES = ("data", "document", "files")

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "alignas",
    "decltype", "static_assert", "noexcept", "catch", "throw", "new", "delete",
    "typeid", "__attribute__", "defined", "requires",
}
# What may stand between a function's parameter list and its body or its end.
TRAILERS = {"const", "noexcept", "override", "final", "&", "&&", "volatile"}

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")


def strip(text):
    """Drops comments, string and character literals and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (1'000).
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            line_start = False
            continue
        out.append(c)
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        i += 1
    return "".join(out)


def close_of(tokens, i, opening, closing):
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j] == opening:
            depth += 1
        elif tokens[j] == closing:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens)


def function_name(statement):
    """The qualified name of the function a statement declares or defines,
    or None. Leading macro invocations (an event table) are passed over."""
    start = 0
    while True:
        angle = 0
        paren = None
        for j in range(start, len(statement)):
            t = statement[j]
            if t == "<":
                angle += 1
            elif t == ">":
                angle = max(0, angle - 1)
            elif t == "(" and angle == 0:
                paren = j
                break
            elif t in ("=", ";"):
                return None
        if paren is None or paren == 0:
            return None
        if "operator" in statement[start:paren]:
            return None
        name_end = paren - 1
        if not re.match(r"[A-Za-z_]\w*$", statement[name_end]) or statement[name_end] in KEYWORDS:
            return None
        parts = [statement[name_end]]
        k = name_end - 1
        if k >= start and statement[k] == "~":
            parts[0] = "~" + parts[0]
            k -= 1
        while k - 1 >= start and statement[k] == "::" and re.match(r"[A-Za-z_]\w*$", statement[k - 1]):
            parts.insert(0, statement[k - 1])
            k -= 2
        close = close_of(statement, paren, "(", ")")
        rest = statement[close + 1:]
        if follows_parameters(rest):
            lead = statement[start:k + 1]
            return "::".join(parts), lead
        # A macro invocation that stands alone: look past it.
        start = close + 1
        if start >= len(statement):
            return None


def follows_parameters(rest):
    for j, t in enumerate(rest):
        if t in TRAILERS:
            continue
        if t in (";", "{", ":", "->", "="):
            return True
        if t == "throw" and j + 1 < len(rest) and rest[j + 1] == "(":
            return True
        return False
    return True


def scan(path):
    """Yields (qualified name, is definition) for each function of a file at
    namespace or class scope; internal ones (static, unnamed namespace) are
    left out."""
    with open(path, encoding="utf-8", errors="replace") as f:
        tokens = TOKEN.findall(strip(f.read()))
    # Each scope: (kind, name); kinds: namespace, anon, class, body.
    scopes = []
    statement = []
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t in (";", "{", "}"):
            inner = scopes[-1][0] if scopes else "namespace"
            if inner in ("namespace", "anon", "class") and t != "}":
                found = function_name(statement)
                if found:
                    name, lead = found
                    internal = (any(s[0] == "anon" for s in scopes)
                                or any(w in lead for w in ("friend", "typedef", "using"))
                                or (inner != "class" and "static" in lead))
                    if not internal:
                        prefix = [s[1] for s in scopes if s[0] in ("namespace", "class") and s[1]]
                        yield "::".join(prefix + [name]), t == "{"
            if t == "{":
                if inner not in ("namespace", "anon", "class"):
                    scopes.append(("body", ""))
                elif "namespace" in statement:
                    k = statement.index("namespace")
                    name = statement[k + 1] if k + 1 < len(statement) else ""
                    scopes.append(("namespace", name) if re.match(r"[A-Za-z_]\w*$", name) else ("anon", ""))
                elif "extern" in statement and "(" not in statement:
                    scopes.append(("namespace", ""))
                elif "enum" not in statement and "(" not in statement and any(
                        k in statement for k in ("class", "struct", "union")):
                    key = next(j for j, s in enumerate(statement) if s in ("class", "struct", "union"))
                    head = statement[key + 1:]
                    head = head[:head.index(":")] if ":" in head else head
                    head = [s for s in head if s != "final"]
                    # The class's name, qualified where it is defined out of
                    # its enclosing class (class A::B {).
                    name = []
                    while head and re.match(r"[A-Za-z_]\w*$", head[-1]):
                        name.insert(0, head.pop())
                        if not head or head[-1] != "::":
                            break
                        head.pop()
                    scopes.append(("class", "::".join(name)))
                else:
                    scopes.append(("body", ""))
            elif t == "}":
                if scopes:
                    scopes.pop()
            statement = []
        elif t == ":" and scopes and scopes[-1][0] == "class" and statement and statement[-1] in (
                "public", "protected", "private"):
            statement = []
        else:
            statement.append(t)
        i += 1


def rank(folder):
    """(library, rank inside core) of a folder as a tuple of src's parts."""
    library = LIBRARIES.index(folder[0]) if folder[0] in LIBRARIES else None
    inner = None
    if folder[0] == "core" and len(folder) > 2 and folder[1] == "devices":
        inner = DEVICE_FOLDERS.get(folder[2])
    elif folder[0] == "core" and len(folder) > 1 and folder[1] in ABOVE_DEVICES:
        inner = max(DEVICE_FOLDERS.values()) + 1
    return library, inner


def higher(a, b):
    """Whether folder a stands above folder b."""
    (la, da), (lb, db) = rank(a), rank(b)
    if la is None or lb is None:
        return False
    if la != lb:
        return la > lb
    return da is not None and db is not None and da > db


def folder_of(rel):
    parts = rel.split("/")
    return tuple(parts[:3]) if parts[0] == "core" and parts[1:2] == ["devices"] else tuple(parts[:2])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: checkCalls.py <src folder>")
    root = os.path.abspath(sys.argv[1])
    declared = {}  # name -> {folder: file}
    defined = {}  # name -> {folder: file}
    count = 0
    for base, _, names in os.walk(root):
        for file_name in sorted(names):
            if not file_name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(base, file_name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            folder = folder_of(rel)
            count += 1
            for name, definition in scan(path):
                if file_name.endswith(".h"):
                    declared.setdefault(name, {}).setdefault(folder, rel)
                if definition:
                    defined.setdefault(name, {}).setdefault(folder, rel)
    faults = []
    for name, definitions in sorted(defined.items()):
        declarations = declared.get(name, {})
        for low, header in sorted(declarations.items()):
            if not all(higher(d, low) for d in definitions):
                continue  # also defined where it is declared, or not above it
            for folder, rel in sorted(definitions.items()):
                faults.append(f"{name} is declared in {header} and defined above it in {rel}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} function(s) defined above their declaration's folder")
        return 1
    print(f"Calls go down the layers in {count} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
