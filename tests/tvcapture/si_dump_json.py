#!/usr/bin/env python3
"""What tests/support/si_dump decoded, in the lines the tests compare.

events JSON SID: the events of service SID, one line each as "start end title" (UTC seconds).
services JSON: one line per service as "service ID name NAME provider PROVIDER".
"""
import json
import sys

dump = json.load(open(sys.argv[2]))
if sys.argv[1] == "events":
    for event in dump["events"]:
        if event["service"] == int(sys.argv[3]):
            print("%d %d %s" % (event["start"], event["start"] + event["duration"], event["title"]))
else:
    for service in dump["services"]:
        print("service %d name %s provider %s" % (service["id"], service["name"], service["provider"]))
