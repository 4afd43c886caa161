#!/usr/bin/env python3
"""Prints the time (%X) and the date (%x) of each time_t argument in the
locale and time zone of the environment, one pair a line."""

import locale
import sys
import time

locale.setlocale(locale.LC_TIME, "")
for argument in sys.argv[1:]:
    moment = time.localtime(int(argument))
    print(time.strftime("%X", moment) + "|" + time.strftime("%x", moment))
