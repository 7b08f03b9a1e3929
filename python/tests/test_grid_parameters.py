"""A grid parameter that has no meaning is named the same way by the command
line and the Python module: the one table of the library gives the option and
the keyword of each, and both refuse the same values as a parameter error."""

import subprocess

import pytest

import kestrane
from conftest import convert_program

# (keyword, option, value): each is a value the grid definition refuses, not a
# text that cannot be read.
BAD_PARAMETERS = [
    ("a", "--a", "0"),
    ("invf", "--invf", "1"),
    ("k0", "--k0", "0"),
    ("false_easting", "--fe", "2e9"),
    ("false_northing", "--fn", "-2e9"),
]


@pytest.mark.parametrize("keyword, option, value", BAD_PARAMETERS)
def test_both_front_ends_name_the_same_parameter(keyword, option, value):
    with pytest.raises(kestrane.ParameterError, match=f"^{keyword}: ") as raised:
        kestrane.TransverseMercator(zone=56, **{keyword: value})
    done = subprocess.run([convert_program(), "grid", "--zone", "56", option, value],
                          input=b"-33 151\n", capture_output=True)
    assert done.returncode == 2, done.stderr
    assert done.stdout == b""
    message = done.stderr.decode().splitlines()[0]
    assert message.startswith(f"kestrane-convert: {option}: "), message
    # The reason is the library's own, in both.
    reason = str(raised.value).split(": ", 1)[1].split("' ", 1)[-1]
    assert reason.split()[-1] in message, (reason, message)
