#!/usr/bin/env python3
"""Names the source files that a unity build must compile on their own.

A unity batch is one translation unit: two files that each define a
file-local name (in an anonymous namespace, static, a namespace-scope const,
or an alias) meet there. The same name twice does not compile, and a
function of the same name with other parameters silently becomes an overload
that a call may pick in place of its own file's. Of each set of files of one
group that share such a name, all but the first are named, one to a line;
so is every file that includes a header whose macros would reach the files
after it.

Usage: unityApart.py <group>...  (a group: folders joined by ':', whose .cpp
files may share a batch)
"""
import os
import re
import sys

KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'alignof', 'decltype',
            'operator', 'static_assert'}
# Test framework macros at namespace scope name no object of the file's own.
MACROS = {'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST', 'INSTANTIATE_TEST_SUITE_P', 'BENCHMARK',
          'PrintTo'}


def Code(text):
    """The text without comments, string contents and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
        elif text.startswith('R"', i) and re.match(r'R"([^(\s]*)\(', text[i:]):
            end = ')' + re.match(r'R"([^(\s]*)\(', text[i:]).group(1) + '"'
            j = text.find(end, i)
            out.append('""')
            i = n if j < 0 else j + len(end)
        elif text[i] == '"' or (text[i] == "'" and not (i > 0 and text[i - 1].isalnum())):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == '\\' else 1
            out.append(quote * 2)
            i = j + 1
        elif text[i] == '#' and text[text.rfind('\n', 0, i) + 1:i].strip() == '':
            j = i
            while True:
                k = text.find('\n', j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != '\\':
                    break
                j = k + 1
            i = k
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def Heads(code):
    """Each declaration at namespace scope: its text up to '{' or ';', and
    whether it lies in an anonymous namespace."""
    stack, start = [], 0
    for i, c in enumerate(code):
        if c not in '{};':
            continue
        head = ' '.join(code[start:i].split())
        atScope = all(kind != 'other' for kind in stack)
        if c == '{':
            if head == 'namespace':
                stack.append('anon')
            elif re.fullmatch(r'(inline )?namespace [\w:]+|extern ""', head):
                stack.append('named')
            else:
                if atScope and head:
                    yield head, 'anon' in stack
                stack.append('other')
        elif c == '}':
            if stack:
                stack.pop()
        elif atScope and head:
            yield head, 'anon' in stack
        start = i + 1


def OpenParen(head):
    """Where the first parenthesis outside template arguments opens, or -1."""
    depth = 0
    for i, c in enumerate(head):
        if c == '<':
            depth += 1
        elif c == '>' and depth:
            depth -= 1
        elif c == '(' and depth == 0:
            return i
    return -1


# Headers whose macros (None, Bool, Status...) would reach the files after
# them in a batch.
MACRO_HEADERS = re.compile(r'^\s*#\s*include\s*<(X11|gdk|gtk)/', re.M)


def LocalNames(path):
    with open(path, errors='replace') as f:
        text = f.read()
    if MACRO_HEADERS.search(text):
        return None
    code = Code(text)
    names = set()
    for head, anon in Heads(code):
        head = re.sub(r'^template ?<.*?> ?', '', head)
        alias = re.match(r'using (\w+) =|typedef .*?(\w+)$', head)
        if alias:
            # A file's own alias may name what another file's function does.
            names.add(alias.group(1) or alias.group(2))
            continue
        local = anon or re.match(r'(static|const|constexpr) ', head)
        if not local or re.match(r'(using|namespace|friend) ', head):
            continue
        kind = re.match(r'(?:class|struct|union|enum(?: class| struct)?) (\w+)', head)
        if kind:
            names.add(kind.group(1))
            continue
        if re.match(r'enum\b', head):
            # An unnamed enumeration: its enumerators are the names.
            # An unnamed enumeration: kept apart from any other.
            names.add('<enum>')
            continue
        equals, paren = head.find('='), OpenParen(head)
        if paren >= 0 and (equals < 0 or paren < equals):
            name = re.search(r'([\w~:]+) ?$', head[:paren])
            if name and '::' not in name.group(1) and name.group(1) not in KEYWORDS:
                names.add(name.group(1))
            continue
        declarator = head[:equals] if equals >= 0 else head
        name = re.search(r'(\w+) ?(\[[^\]]*\] ?)*$', declarator)
        if name:
            names.add(name.group(1))
    return names - MACROS


def main(groups):
    apart = []
    for group in groups:
        files = sorted(os.path.join(top, name) for folder in group.split(':')
                       for top, _, names in os.walk(folder) for name in names if name.endswith('.cpp'))
        owner = {}
        for path in files:
            names = LocalNames(path)
            if names is None or any(name in owner for name in names):
                apart.append(path)
            else:
                owner.update((name, path) for name in names)
    print('\n'.join(apart))


if __name__ == '__main__':
    main(sys.argv[1:])
