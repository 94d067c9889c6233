#!/usr/bin/env python3
"""Lists the project's own functions that the program never uses.

Builds the program alone (target quorvanti, no tests) into its own folder
(build-gc, or the folder given) with one section per function and data item,
links it with unused sections removed, and prints each of the project's
functions the linker dropped, demangled, one per line, sorted. The normal
build is untouched: the flags go on this folder's command line only.

Which functions are the project's: a dropped section is kept in the list when
it comes from an object of the project's libraries and its name (demangled,
template arguments aside, "(anonymous namespace)::" taken off) begins with a
name the project defines: a class C<prefix><Upper>... or a free function
<prefix><Upper>... (prefixes gum app bar gud guv guc gpm grn doc xhw xut zx),
or any other class, struct, namespace or free function that a file under src/
defines (a local class such as a thread's state helper), or it sits in an
anonymous namespace of our sources. That leaves out the toolkit's, the
system libraries' and the standard library's inline functions and template
instances compiled into our objects (std::vector<CdocChannel>::... is std's).
An archive member that nothing references is never loaded, so the linker
reports none of its sections (the link map tells which were loaded): its
functions are listed as well. A compiler clone (.isra, .constprop, .part,
.cold) counts as its function: a function whose clone the program keeps is
not listed.

Blind spots: a virtual function is kept by its class's table even when
nothing calls it, and a function called only from another dropped function is
listed like any other. At -O2 a function inlined at every call site is
dropped as well; give -DCMAKE_BUILD_TYPE=Debug for a build without inlining.

Usage: scripts/dropped.py [--where] [--jobs N] [FOLDER [CMAKE_ARGS...]]
  --where   prints after a tab the source file that defines the function
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src") + os.sep
PREFIXES = "gum|app|bar|gud|guv|guc|gpm|grn|doc|xhw|xut|zx"
OURS = re.compile(r"^(C(%s)[A-Z]|(%s)[A-Z])" % (PREFIXES, PREFIXES))
CLONE = re.compile(r"\.(isra|constprop|part|cold|lto_priv|localalias)(\.\d+)?")
DEFINED = re.compile(r"^\s*(?:class|struct|union|namespace)\s+(\w+)\s*(?:final\s*)?[:{]|"
                     r"^\s*(?:class|struct|union|namespace)\s+(\w+)\s*$", re.M)
FREE = re.compile(r"^(?:static\s+|inline\s+|constexpr\s+)*[A-Za-z_][\w:<>,\*& ]*[\s\*&]"
                  r"([A-Za-z_]\w*)\s*\([^;]*$", re.M)
ANON = "(anonymous namespace)::"
REMOVED = re.compile(r"removing unused section '([^']+)' in file '([^']+)'")
MEMBER = re.compile(r"^(.*lib(qvbase|qvcore|qvgui)\.a)\(([^()]+)\)$")


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, text=True, **kw)


def function_symbol(section):
    """The symbol a function section holds, or None for data sections."""
    section = section.split("[", 1)[0]  # the linker adds a comdat group's name
    for head in (".text.unlikely.", ".text.hot.", ".text.startup.",
                 ".text.exit.", ".text."):
        if section.startswith(head):
            return section[len(head):]
    return None


def base_name(symbol):
    return CLONE.sub("", symbol)


def qualified_name(demangled):
    """The function's own name: before its parameter list (the last one at
    the top level), without template arguments (a template argument of ours
    does not make a function ours) and without the return type a template
    instance is shown with."""
    text = demangled.replace(ANON, "\0").replace("operator()", "operator\1")
    depth = 0
    start = len(text)
    for i, ch in enumerate(text):
        if ch in "<({":
            if ch == "(" and depth == 0:
                start = i
            depth += 1
        elif ch in ">)}":
            depth -= 1
    out = []
    depth = 0
    for ch in text[:start]:
        if ch in "<{(":
            depth += 1
        elif ch in ">})":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    name = "".join(out).strip()
    if " " in name and "operator" not in name:
        name = name.rsplit(" ", 1)[1].lstrip("*&")
    return name.replace("\0", ANON).replace("operator\1", "operator()")


def demangle(symbols):
    symbols = list(symbols)
    if not symbols:
        return {}
    out = run(["c++filt"], input="\n".join(symbols) + "\n",
              capture_output=True).stdout.splitlines()
    return dict(zip(symbols, out))


def read_sources():
    """Each file under src/ by its path from the root, and the names of the
    classes, namespaces and free functions they define."""
    texts = {}
    for dirpath, _, files in os.walk(SRC):
        for name in files:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    texts[os.path.relpath(path, ROOT)] = f.read()
    defined = set()
    for text in texts.values():
        for m in DEFINED.finditer(text):
            defined.add(m.group(1) or m.group(2))
        for m in FREE.finditer(text):
            defined.add(m.group(1))
    return texts, defined


def first_name(qualified):
    if qualified.startswith(ANON):
        return ANON
    return re.split(r"::|\[", qualified, maxsplit=1)[0]


def where_defined(qualified, texts):
    """The file that defines the function: its qualified name followed by a
    parameter list (an inline member: its own name in its class's header)."""
    parts = qualified.replace(ANON, "").split("::")
    tail = "::".join(p for p in parts[-2:] if not p.startswith("{"))
    pattern = re.compile(r"(?<![\w:])%s\s*\(" % re.escape(tail))
    hits = [path for path, text in texts.items() if pattern.search(text)]
    cpp = [path for path in hits if path.endswith(".cpp")]
    return (cpp or hits or [""])[0]


def main():
    args = sys.argv[1:]
    where = False
    jobs = 3
    while args and args[0].startswith("--"):
        opt = args.pop(0)
        if opt == "--where":
            where = True
        elif opt == "--jobs":
            jobs = int(args.pop(0))
        else:
            sys.exit(__doc__)
    folder = os.path.abspath(args.pop(0) if args else os.path.join(ROOT, "build-gc"))
    cmake_args = args

    run(["cmake", "-S", ROOT, "-B", folder,
         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF",
         "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections",
         "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections -Wl,--print-gc-sections"
         " -Wl,-Map=" + os.path.join(folder, "quorvanti.map")] + cmake_args, stdout=subprocess.DEVNULL)
    program = os.path.join(folder, "bin", "quorvanti")
    if os.path.exists(program):
        os.remove(program)  # the linker's report comes only from a link
    build = subprocess.run(["cmake", "--build", folder, "--target", "quorvanti",
                            "-j%d" % jobs], capture_output=True, text=True)
    log = build.stdout + build.stderr
    with open(os.path.join(folder, "dropped-link.log"), "w") as f:
        f.write(log)
    if build.returncode != 0:
        sys.stderr.write(log[-6000:])
        sys.exit("the build failed")

    # Every object of the project's libraries, by archive member name.
    objects = {}
    for lib in ("base", "core", "gui"):
        top = os.path.join(folder, "src", lib)
        for dirpath, _, files in os.walk(top):
            for name in files:
                if name.endswith(".o"):
                    objects.setdefault(name, []).append(os.path.join(dirpath, name))

    def object_path(file):
        m = MEMBER.match(file)
        if m:
            return m.group(3)
        if file.endswith(".o") and "quorvanti.dir" in file:
            return os.path.basename(file)
        return None

    dropped = []          # (object file, section, symbol)
    loaded = set()
    for line in log.splitlines():
        m = REMOVED.search(line)
        if m:
            member = object_path(m.group(2))
            symbol = function_symbol(m.group(1))
            if member and symbol:
                for path in objects.get(member, []):
                    dropped.append((path, m.group(1), symbol))
    # The map's first part lists each archive member that was loaded.
    with open(os.path.join(folder, "quorvanti.map"), errors="replace") as f:
        for line in f:
            if line.startswith(("Discarded input sections", "Memory Configuration")):
                break
            member = object_path(line.split()[0]) if line.strip() else None
            if member:
                loaded.add(member)

    # Archive members never loaded: all their functions are missing. The
    # program's main is linked as an object of its own, never as a member.
    for member, paths in objects.items():
        if member in loaded or member == "gumMain.cpp.o":
            continue
        for path in paths:
            heads = run(["objdump", "-h", path], capture_output=True).stdout
            for section in re.findall(r"^\s*\d+\s+(\.text\.\S+)", heads, re.M):
                symbol = function_symbol(section)
                if symbol:
                    dropped.append((path, section, symbol))

    kept = set()
    for line in run(["nm", "--defined-only", program],
                    capture_output=True).stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3:
            kept.add(base_name(parts[2]))

    candidates = {base_name(d[2]) for d in dropped if base_name(d[2]) not in kept}
    names = demangle(candidates)
    texts, defined = read_sources()
    listed = {}
    for symbol in candidates:
        name = names[symbol]
        qualified = qualified_name(name)
        first = first_name(qualified)
        if first == ANON or OURS.match(first) or first in defined:
            listed[name] = where_defined(qualified, texts) if where else ""
    for name in sorted(listed):
        print("%s\t%s" % (name, listed[name]) if where else name)


if __name__ == "__main__":
    main()
