"""python3 -m kestrane: the module's version, where it lies, and what it offers."""

import sys

import kestrane


def summary(name):
    """The first line of the docstring of what kestrane offers as `name`."""
    value = getattr(kestrane, name)
    if name == "DATUMS":
        return "another name of GRID_PRESETS"
    if name == "GRID_PRESETS":
        return "the grid presets: " + ", ".join(value)
    # A function's docstring opens with its signature.
    lines = [line.strip() for line in (value.__doc__ or "").splitlines()
             if line.strip() and not line.startswith(name + "(")]
    return lines[0].split(". ")[0].rstrip(".") + "." if lines else ""


def main(args):
    if args:
        print("usage: python3 -m kestrane (no arguments: the version and what the module offers)",
              file=sys.stderr)
        return 2
    print(f"kestrane {kestrane.__version__} ({kestrane.__file__})")
    width = max(len(name) for name in kestrane.__all__)
    for name in kestrane.__all__:
        print(f"  {name:<{width}}  {summary(name)}")
    print("help(kestrane) in Python tells the rest.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
