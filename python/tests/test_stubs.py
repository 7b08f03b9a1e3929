"""The type stubs against the module itself: every public name has a stub,
and each function's and method's stub takes the same parameters, in the same
order and of the same kinds (positional, keyword-only, with or without a
default), as the call does; help() shows real types, not pybind11's
"handle" and "object"."""

import ast
import inspect
import pathlib

import pytest

import kestrane

STUB = pathlib.Path(kestrane.__file__).with_name("__init__.pyi")


def stub_tree():
    return ast.parse(STUB.read_text(encoding="utf-8"))


def stub_names(tree):
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets)
    return names


def parameters(arguments: ast.arguments):
    """(name, kind, has a default) for each parameter of a def."""
    positional = arguments.posonlyargs + arguments.args
    first_default = len(positional) - len(arguments.defaults)
    out = [(a.arg, "positional", i >= first_default) for i, a in enumerate(positional)]
    if arguments.vararg:
        out.append((arguments.vararg.arg, "*", False))
    out += [(a.arg, "keyword", d is not None) for a, d in zip(arguments.kwonlyargs, arguments.kw_defaults)]
    if arguments.kwarg:
        out.append((arguments.kwarg.arg, "**", False))
    return out


def runtime_parameters(function):
    """The same for the call itself: from its signature, or for a native
    function from the signature line pybind11 writes first in its docstring."""
    try:
        signature = inspect.signature(function)
    except (TypeError, ValueError):
        first = function.__doc__.splitlines()[0]
        node = ast.parse(f"def {first.split(' -> ')[0]}: pass").body[0]
        return parameters(node.args)
    kinds = {inspect.Parameter.POSITIONAL_ONLY: "positional", inspect.Parameter.POSITIONAL_OR_KEYWORD: "positional",
             inspect.Parameter.KEYWORD_ONLY: "keyword", inspect.Parameter.VAR_POSITIONAL: "*",
             inspect.Parameter.VAR_KEYWORD: "**"}
    return [(p.name, kinds[p.kind], p.default is not inspect.Parameter.empty)
            for p in signature.parameters.values()]


def stub_functions():
    for node in stub_tree().body:
        if isinstance(node, ast.FunctionDef):
            yield node.name, node
        elif isinstance(node, ast.ClassDef) and not node.name.startswith("_"):  # the stubs' own types
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    yield f"{node.name}.{item.name}", item


def test_every_public_name_has_a_stub():
    missing = sorted(set(kestrane.__all__) - stub_names(stub_tree()))
    assert not missing, f"no stub for {missing}"


@pytest.mark.parametrize("name, node", list(stub_functions()), ids=[n for n, _ in stub_functions()])
def test_each_stub_takes_the_calls_parameters(name, node):
    owner, _, attribute = name.rpartition(".")
    function = getattr(getattr(kestrane, owner), attribute) if owner else getattr(kestrane, attribute)
    if isinstance(inspect.getattr_static(getattr(kestrane, owner), attribute) if owner else None, classmethod):
        expected = runtime_parameters(function)
        assert parameters(node.args)[1:] == expected, name
        return
    assert parameters(node.args) == runtime_parameters(function), name


def test_help_shows_types_not_handles():
    shown = []
    for name in kestrane.__all__:
        value = getattr(kestrane, name)
        members = [value] + [getattr(value, m) for m in dir(value) if not m.startswith("_") or m == "__init__"] \
            if inspect.isclass(value) else [value]
        for member in members:
            doc = getattr(member, "__doc__", None) or ""
            if callable(member) and doc and "(" in doc.splitlines()[0]:
                shown.append(doc.splitlines()[0])
    assert shown
    assert not [line for line in shown if ": handle" in line or ": object" in line or "-> object" in line]
