"""pip install of the package from a checkout into a scratch virtual
environment, offline (Debian's setuptools, pybind11 and numpy,
--no-build-isolation), against this build tree's library: the installed
module gives the same numbers as the build tree's."""

import os
import pathlib
import shutil
import subprocess

import kestrane

SOURCE = pathlib.Path(__file__).resolve().parents[1]


def test_pip_installs_the_package_offline_into_a_virtual_environment(tmp_path):
    build = pathlib.Path(kestrane.__file__).resolve().parents[2]
    # A checkout's parts the package is built from, so that the build leaves
    # nothing in the source tree.
    copy = tmp_path / "checkout" / "python"
    shutil.copytree(SOURCE, copy, ignore=shutil.ignore_patterns("tests", "build", "*.egg-info"))
    shutil.copytree(SOURCE.parent / "include", tmp_path / "checkout" / "include")
    shutil.copy(SOURCE.parent / "CMakeLists.txt", tmp_path / "checkout")
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)], check=True)
    env = {**os.environ, "KESTRANE_BUILD_DIR": str(build), "PIP_NO_INDEX": "1"}
    env.pop("PYTHONPATH", None)
    subprocess.run([str(venv / "bin" / "pip"), "install", "-q", "--no-build-isolation", "--no-index", str(copy)],
                   check=True, env=env, cwd=tmp_path)
    code = ("import kestrane; t = kestrane.Transformer.from_crs(28353, 7853); "
            "print(kestrane.__file__); print(*t.transform(386352.3979, 7381850.7689, 603.3466))")
    out = subprocess.run([str(venv / "bin" / "python"), "-c", code], check=True, capture_output=True, text=True,
                         env=env, cwd=tmp_path).stdout.splitlines()
    assert out[0].startswith(str(venv))
    expected = kestrane.Transformer.from_crs(28353, 7853).transform(386352.3979, 7381850.7689, 603.3466)
    assert [float(v) for v in out[1].split()] == [float(v) for v in expected]
