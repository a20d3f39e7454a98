#!/usr/bin/python3
"""Reads a stored mail with Python's email package and prints what a mail program would show,
as JSON: headers decoded, and per part its type, file name, text or size and SHA-256."""
import email, email.policy, hashlib, json, sys

with open(sys.argv[1], 'rb') as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
out = {'subject': str(msg['subject']), 'from': str(msg['from']), 'to': str(msg['to'] or ''),
       'cc': str(msg['cc'] or ''), 'bcc': str(msg['bcc'] or ''), 'type': msg.get_content_type(), 'parts': []}
for part in msg.walk():
    if part.is_multipart():
        continue
    data = part.get_payload(decode=True)
    p = {'type': part.get_content_type(), 'filename': part.get_filename(), 'size': len(data),
         'sha256': hashlib.sha256(data).hexdigest()}
    if part.get_content_maintype() == 'text' and part.get_filename() is None:
        p['text'] = part.get_content()
    out['parts'].append(p)
print(json.dumps(out))
