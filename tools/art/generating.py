"""The command line that every content generator shares: write a folder, or --check it.

Standard library only, so a generator that draws nothing needs no picture library.
"""

import argparse
import hashlib
import os
import tempfile


def _digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def differing_files(names, committed, fresh):
    """The names whose file in `committed` is missing or differs from the one in `fresh`."""
    return [n for n in names if not os.path.exists(os.path.join(committed, n))
            or _digest(os.path.join(committed, n)) != _digest(os.path.join(fresh, n))]


def generator_main(doc, default_out, write_all):
    """The command line the generators share: write to --out, or --check it against a fresh
    run. write_all(folder) writes everything and returns the relative names it wrote."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--out", default=default_out,
                        help=f"folder to write (default: {default_out})")
    parser.add_argument("--check", action="store_true",
                        help="compare a fresh run with --out instead of writing to it")
    args = parser.parse_args()
    if not args.check:
        names = write_all(args.out)
        print(f"wrote {len(names)} files to {args.out}")
        return 0
    with tempfile.TemporaryDirectory() as fresh:
        names = write_all(fresh)
        differ = differing_files(names, args.out, fresh)
    for name in differ:
        print(f"differs: {os.path.join(args.out, name)}")
    print(f"{len(names) - len(differ)} of {len(names)} files match")
    return 1 if differ else 0
