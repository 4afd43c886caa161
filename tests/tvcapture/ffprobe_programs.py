#!/usr/bin/env python3
"""The programs of a transport stream as ffprobe sees them, one line each:
"program <number> pmt <pid> pcr <pid> name <name> provider <provider>",
then per stream "stream <pid> <codec>"."""
import json
import subprocess
import sys

out = subprocess.run(['ffprobe', '-v', 'error', '-show_programs', '-of', 'json', sys.argv[1]],
                     check=True, capture_output=True, text=True).stdout
for p in sorted(json.loads(out)['programs'], key=lambda p: p['program_num']):
    tags = p.get('tags', {})
    print('program %d pmt %d pcr %d name %s provider %s' % (
        p['program_num'], p['pmt_pid'], p['pcr_pid'], tags.get('service_name', ''),
        tags.get('service_provider', '')))
    for s in sorted(p['streams'], key=lambda s: int(s['id'], 0)):
        print('stream %d %s' % (int(s['id'], 0), s['codec_name']))
