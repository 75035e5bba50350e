#!/usr/bin/env python3
"""Writes the generated masking corpus: tests/mask/corpus/generated/.

Every token family the masker knows by its shape is planted in every
context a bundle holds it in (alone in a log line, after a setting name, on
a command line, in JSON, in an environment listing, in the configuration
files the default configurations collect), and the secrets of particular
programs' files in those files' own formats. Each input file gets a
<file>.expected with what masking must leave of it, and generated.note
lists the summary note lines the set must produce (the totals by kind).
decoys.txt holds honest text that must come out unchanged.

All tokens are random (a random generator with a fixed starting state, so
the output is the same on every run): they are shaped like credentials but
are none.

Usage: make_corpus.py [--out DIR]   (default: the corpus folder beside this script)
"""

import argparse
import base64
import json
import os
import random
import shutil
import string
import sys
import zlib

FIXED_STATE = 20261206
MARK = "[MASKED]"

UPPER = string.ascii_uppercase
LOWER = string.ascii_lowercase
DIGITS = string.digits
ALNUM = UPPER + LOWER + DIGITS
HEX = "0123456789abcdef"
B64 = ALNUM + "+/"
B64URL = ALNUM + "-_"
BASE36 = LOWER + DIGITS
BECH32 = "QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L"

# The kinds in the order the summary note lists them, with their plurals.
KINDS = [
    ("credential setting", "credential settings"),
    ("command-line password", "command-line passwords"),
    ("authorization header", "authorization headers"),
    ("cookie header", "cookie headers"),
    ("URL password", "URL passwords"),
    ("bearer token", "bearer tokens"),
    ("private key", "private keys"),
    ("password hash", "password hashes"),
    ("IPsec key", "IPsec keys"),
    ("Kubernetes secret value", "Kubernetes secret values"),
    ("AWS key ID", "AWS key IDs"),
    ("Amazon Bedrock API key", "Amazon Bedrock API keys"),
    ("Google API key", "Google API keys"),
    ("Google OAuth secret", "Google OAuth secrets"),
    ("Azure client secret", "Azure client secrets"),
    ("Azure storage credential", "Azure storage credentials"),
    ("GitHub token", "GitHub tokens"),
    ("GitLab token", "GitLab tokens"),
    ("Slack token", "Slack tokens"),
    ("Slack webhook", "Slack webhooks"),
    ("JSON web token", "JSON web tokens"),
    ("registry credential", "registry credentials"),
    ("Stripe key", "Stripe keys"),
    ("Twilio key", "Twilio keys"),
    ("SendGrid key", "SendGrid keys"),
    ("Mailgun key", "Mailgun keys"),
    ("npm token", "npm tokens"),
    ("PyPI token", "PyPI tokens"),
    ("Docker Hub token", "Docker Hub tokens"),
    ("Vault token", "Vault tokens"),
    ("Terraform token", "Terraform tokens"),
    ("Shopify token", "Shopify tokens"),
    ("Atlassian token", "Atlassian tokens"),
    ("DigitalOcean token", "DigitalOcean tokens"),
    ("Heroku key", "Heroku keys"),
    ("Hugging Face token", "Hugging Face tokens"),
    ("OpenAI key", "OpenAI keys"),
    ("Anthropic key", "Anthropic keys"),
    ("Databricks token", "Databricks tokens"),
    ("Grafana token", "Grafana tokens"),
    ("New Relic key", "New Relic keys"),
    ("Sentry token", "Sentry tokens"),
    ("Linear key", "Linear keys"),
    ("Notion token", "Notion tokens"),
    ("Postman key", "Postman keys"),
    ("Doppler token", "Doppler tokens"),
    ("Pulumi token", "Pulumi tokens"),
    ("age secret key", "age secret keys"),
]

rng = random.Random(FIXED_STATE)


def r(alphabet, n):
    return "".join(rng.choice(alphabet) for _ in range(n))


def b64(data, url=False):
    encoded = base64.urlsafe_b64encode(data) if url else base64.b64encode(data)
    return encoded.decode()


def b64json(value):
    return b64(json.dumps(value, separators=(",", ":")).encode(), url=True).rstrip("=")


def base62_crc(text):
    value = zlib.crc32(text.encode()) & 0xFFFFFFFF
    digits = ""
    for _ in range(6):
        value, rest = divmod(value, 62)
        digits = (DIGITS + UPPER + LOWER)[rest] + digits
    return digits


def github(prefix):
    body = r(ALNUM, 30)
    return prefix + body + base62_crc(body)


def jwt(parts=3):
    header = b64json({"alg": "RS256" if parts == 3 else "RSA-OAEP", "typ": "JWT"})
    payload = b64json({"sub": r(DIGITS, 10), "iat": 1764000000, "jti": r(HEX, 16)})
    if parts == 3:
        return "%s.%s.%s" % (header, payload, r(B64URL, 86))
    return "%s.%s.%s.%s.%s" % (header, r(B64URL, 342), r(B64URL, 22), r(B64URL, 120), r(B64URL, 22))


# Token variants: (kind, text) or (kind, (kept before, secret, kept after)).
def token_variants():
    v = []
    for prefix in ["AKIA", "ASIA", "ABIA", "ACCA", "AGPA", "AIDA", "AIPA", "ANPA", "ANVA", "APKA",
                   "AROA"]:
        v.append(("AWS key ID", prefix + r(UPPER + "234567", 16)))
    v.append(("Amazon Bedrock API key",
              "ABSK" + b64(b"BedrockAPIKey-" + r(LOWER, 4).encode() + b"-at-" +
                           r(DIGITS, 12).encode() + b":" + r(B64, 40).encode())))
    v.append(("Amazon Bedrock API key",
              "bedrock-api-key-" + b64(b"bedrock.amazonaws.com/?Action=CallWithBearerToken&X-Amz-"
                                       b"Credential=" + r(ALNUM, 120).encode())))
    v.append(("Google API key", "AIza" + r(B64URL, 34) + "-"))
    v.append(("Google API key", "AIza" + r(B64URL, 35)))
    v.append(("Google OAuth secret", "GOCSPX-" + r(B64URL, 28)))
    v.append(("Google OAuth secret", "ya29." + r(B64URL, 60) + "." + r(B64URL, 40)))
    v.append(("Azure client secret", r(ALNUM, 3) + r(DIGITS, 1) + "Q~" + r(ALNUM + "_~.-", 33) + "x"))
    account_key = b64(rng.randbytes(64))
    v.append(("Azure storage credential",
              ("DefaultEndpointsProtocol=https;AccountName=acct%s;AccountKey=" % r(DIGITS, 3),
               account_key, ";EndpointSuffix=core.windows.net")))
    v.append(("Azure storage credential",
              ("Endpoint=sb://bus%s.servicebus.windows.net/;SharedAccessKeyName=send;SharedAccessKey="
               % r(DIGITS, 3), b64(rng.randbytes(32)), "")))
    sig = b64(rng.randbytes(32)).replace("+", "%2B").replace("/", "%2F").replace("=", "%3D")
    v.append(("Azure storage credential",
              ("https://acct.blob.core.windows.net/logs/app.log?sv=2022-11-02&ss=b&srt=o&sp=r"
               "&se=2026-12-31T00:00:00Z&spr=https&sig=", sig, "")))
    for prefix in ["ghp_", "gho_", "ghu_", "ghs_", "ghr_"]:
        v.append(("GitHub token", github(prefix)))
    v.append(("GitHub token", "github_pat_" + r(ALNUM, 22) + "_" + r(ALNUM, 59)))
    for prefix in ["glpat-", "gloas-", "gldt-", "glrt-", "glrtr-", "glcbt-", "glptt-", "glft-",
                   "glimt-", "glagent-", "glsoat-", "glffct-"]:
        v.append(("GitLab token", prefix + r(B64URL, 20)))
    v.append(("GitLab token", "glpat-" + r(B64URL, 27) + "." + r(BASE36, 2) + r(BASE36, 7)))
    v.append(("GitLab token", "glpat-" + r(B64URL, 36) + ".01." + r(BASE36, 2) + r(BASE36, 7)))
    v.append(("GitLab token", "glrt-t1_" + r(B64URL, 27) + "." + r(BASE36, 2) + r(BASE36, 7)))
    v.append(("GitLab token", "GR1348941" + r(B64URL, 20)))
    v.append(("GitLab token", ("_gitlab_session=", r(HEX, 32), "")))
    v.append(("Slack token", "xoxb-%s-%s-%s" % (r(DIGITS, 11), r(DIGITS, 13), r(ALNUM, 24))))
    v.append(("Slack token", "xoxp-%s-%s-%s-%s" % (r(DIGITS, 11), r(DIGITS, 11), r(DIGITS, 13),
                                                   r(HEX, 32))))
    v.append(("Slack token", "xoxa-2-%s-%s-%s" % (r(DIGITS, 11), r(DIGITS, 12), r(HEX, 64))))
    v.append(("Slack token", "xoxr-%s-%s" % (r(DIGITS, 11), r(ALNUM, 40))))
    v.append(("Slack token", "xoxe.xoxp-1-%s" % r(ALNUM + "-", 140)))
    v.append(("Slack token", "xoxe-1-%s" % r(ALNUM + "-", 140)))
    v.append(("Slack token", "xapp-1-A%s-%s-%s" % (r(UPPER + DIGITS, 10), r(DIGITS, 13),
                                                   r(HEX, 64))))
    v.append(("Slack token", "xoxc-%s-%s-%s-%s" % (r(DIGITS, 11), r(DIGITS, 11), r(DIGITS, 13),
                                                   r(HEX, 64))))
    v.append(("Slack token", "xoxd-" + r(ALNUM, 40) + "%2F" + r(ALNUM, 40) + "%3D%3D"))
    v.append(("Slack webhook", ("https://hooks.slack.com/", "services/T%s/B%s/%s" % (
        r(UPPER + DIGITS, 10), r(UPPER + DIGITS, 10), r(ALNUM, 24)), "")))
    v.append(("Slack webhook", ("https://hooks.slack.com/", "workflows/T%s/A%s/%s/%s" % (
        r(UPPER + DIGITS, 10), r(UPPER + DIGITS, 10), r(DIGITS, 18), r(ALNUM, 24)), "")))
    v.append(("JSON web token", jwt(3)))
    v.append(("JSON web token", jwt(5)))
    v.append(("JSON web token", b64(jwt(3).encode())))
    v.append(("registry credential", b64(json.dumps(
        {"auths": {"registry.example.org": {"auth": b64(b"robot:" + r(ALNUM, 32).encode())}}},
        separators=(",", ":")).encode())))
    v.append(("Stripe key", "sk_live_" + r(ALNUM, 99)))
    v.append(("Stripe key", "rk_test_" + r(ALNUM, 99)))
    v.append(("Stripe key", "whsec_" + r(ALNUM, 32)))
    v.append(("Twilio key", "SK" + r(HEX, 32)))
    v.append(("SendGrid key", "SG." + r(B64URL, 22) + "." + r(B64URL, 43)))
    v.append(("Mailgun key", "key-" + r(HEX, 32)))
    v.append(("npm token", github("npm_")))
    v.append(("PyPI token", "pypi-AgEIcHlwaS5vcmc" + r(B64URL, 160)))
    v.append(("Docker Hub token", "dckr_pat_" + r(B64URL, 27)))
    v.append(("Docker Hub token", "dckr_oat_" + r(B64URL, 32)))
    v.append(("Vault token", "hvs." + r(B64URL, 90)))
    v.append(("Vault token", "hvb." + r(B64URL, 138)))
    v.append(("Vault token", "hvr." + r(ALNUM, 24)))
    v.append(("Terraform token", r(ALNUM, 14) + ".atlasv1." + r(ALNUM + "-_", 67)))
    for prefix in ["shpat_", "shpca_", "shppa_", "shpss_"]:
        v.append(("Shopify token", prefix + r(HEX, 32)))
    v.append(("Atlassian token", "ATATT3xFfGF0" + r(B64URL, 171) + "=" + r(HEX, 8).upper()))
    v.append(("Atlassian token", "ATBB" + r(ALNUM, 32)))
    for prefix in ["dop_v1_", "doo_v1_", "dor_v1_"]:
        v.append(("DigitalOcean token", prefix + r(HEX, 64)))
    v.append(("Heroku key", "HRKU-AA" + r(B64URL, 58)))
    v.append(("Hugging Face token", "hf_" + r(UPPER + LOWER, 34)))
    v.append(("Hugging Face token", "api_org_" + r(UPPER + LOWER, 34)))
    v.append(("OpenAI key", "sk-proj-" + r(B64URL, 156)))
    v.append(("OpenAI key", "sk-svcacct-" + r(B64URL, 156)))
    v.append(("OpenAI key", "sk-admin-" + r(B64URL, 156)))
    v.append(("OpenAI key", "sk-" + r(ALNUM, 20) + "T3BlbkFJ" + r(ALNUM, 20)))
    v.append(("OpenAI key", "sk-" + r(ALNUM, 48)))
    v.append(("Anthropic key", "sk-ant-api03-" + r(B64URL, 93) + "AA"))
    v.append(("Anthropic key", "sk-ant-admin01-" + r(B64URL, 93) + "AA"))
    v.append(("Databricks token", "dapi" + r(HEX, 32)))
    v.append(("Databricks token", "dapi" + r(HEX, 32) + "-2"))
    v.append(("Grafana token", "glsa_" + r(ALNUM, 32) + "_" + r(HEX, 8)))
    v.append(("Grafana token", "glc_" + b64(json.dumps(
        {"o": r(DIGITS, 6), "n": "stack-token", "k": r(ALNUM, 24), "m": {"r": "eu"}}).encode())))
    v.append(("Grafana token", b64(json.dumps(
        {"k": r(ALNUM, 32), "n": "api", "id": int(r(DIGITS, 3))}, separators=(",", ":")).encode())))
    for prefix in ["NRAK-", "NRII-", "NRJS-"]:
        v.append(("New Relic key", prefix + r(UPPER + DIGITS, 27)))
    v.append(("New Relic key", r(HEX, 36) + "NRAL"))
    v.append(("Sentry token", "sntrys_" + b64json({"iat": 1764000000, "url": "https://sentry.io",
                                                   "org": "acme"}) + "_" + r(B64URL, 43)))
    v.append(("Sentry token", "sntryu_" + r(HEX, 64)))
    v.append(("Linear key", "lin_api_" + r(ALNUM, 40)))
    v.append(("Notion token", "ntn_" + r(DIGITS, 11) + r(ALNUM, 35)))
    v.append(("Notion token", "secret_" + r(ALNUM, 43)))
    v.append(("Postman key", "PMAK-" + r(HEX, 24) + "-" + r(HEX, 34)))
    for kind in ["pt", "sa", "ct", "scim", "audit"]:
        v.append(("Doppler token", "dp.%s.%s" % (kind, r(ALNUM, 43))))
    v.append(("Doppler token", "dp.st.prd." + r(ALNUM, 43)))
    v.append(("Pulumi token", "pul-" + r(HEX, 40)))
    v.append(("age secret key", "AGE-SECRET-KEY-1" + r(BECH32, 58)))
    v.append(("password hash", "$6$" + r(ALNUM + "./", 16) + "$" + r(ALNUM + "./", 86)))
    v.append(("password hash", "$y$j9T$" + r(ALNUM + "./", 22) + "$" + r(ALNUM + "./", 43)))
    v.append(("password hash", "$2b$12$" + r(ALNUM + "./", 53)))
    v.append(("password hash", "$apr1$" + r(ALNUM, 8) + "$" + r(ALNUM + "./", 22)))
    v.append(("password hash", "$argon2id$v=19$m=65536,t=3,p=4$" + r(B64, 22) + "$" + r(B64, 43)))
    v.append(("password hash", "{SSHA}" + b64(rng.randbytes(24))))
    v.append(("password hash", "SCRAM-SHA-256$4096:%s$%s:%s" % (
        b64(rng.randbytes(16)), b64(rng.randbytes(32)), b64(rng.randbytes(32)))))
    v.append(("password hash", "md5" + r(HEX, 32)))
    return [(kind, text if isinstance(text, tuple) else ("", text, "")) for kind, text in v]


# Contexts: (file name, header lines, line template with {t}).
CONTEXTS = [
    ("log.txt", [], "2026-12-05T10:00:%02d.123Z INFO [sync] retrying upload with {t} after 401"),
    ("syslog", [], "Dec  5 10:00:%02d web01 sync[812]: connected, session {t} (renewed)"),
    ("settings.conf", ["[upload]"], "target_%02d = {t}"),
    ("ps_aux.txt", ["USER  PID %CPU %MEM COMMAND"],
     "app  12%02d  0.1  0.2 /opt/sync/bin/sync --target {t} --retries 3"),
    ("cmdline.txt", [], "/usr/bin/tool upload --header=X-Target:{t} /var/tmp/f%02d.bin"),
    ("config.json", ["["], '  {{"id": %d, "name": "svc", "target": "{t}", "enabled": true}},'),
    ("environ.txt", ["LANG=C.UTF-8", "HOME=/root"], "SYNC_TARGET_%02d={t}"),
    ("sync.service", ["[Service]"], 'Environment="SYNC_TARGET_%02d={t}"'),
    ("values.yaml", ["sync:"], "  target%02d: {t}"),
    ("profile.xml", ['<?xml version="1.0"?>', "<profile>"], "  <target id=\"%d\">{t}</target>"),
    ("query.log", [], "GET /v1/upload?page=%d&target={t}&format=json HTTP/1.1"),
]

FOOTERS = {"config.json": ["  {}", "]"], "profile.xml": ["</profile>"]}


class Corpus:
    def __init__(self, root):
        self.root = root
        self.counts = {}

    def count(self, kind, n=1):
        self.counts[kind] = self.counts.get(kind, 0) + n

    def write(self, name, pairs):
        """pairs: (input line, expected line) for each line."""
        with open(os.path.join(self.root, name), "w", newline="\n") as f:
            f.write("".join(line + "\n" for line, _ in pairs))
        if any(line != expected for line, expected in pairs):
            with open(os.path.join(self.root, name + ".expected"), "w", newline="\n") as f:
                f.write("".join(expected + "\n" for _, expected in pairs))

    def plain(self, lines):
        return [(line, line) for line in lines]


def token_files(corpus, variants):
    for name, header, template in CONTEXTS:
        pairs = corpus.plain(header)
        for index, (kind, (before, secret, after)) in enumerate(variants):
            line = template.replace("%02d", "%02d" % (index % 100)).replace("%d", str(index))
            pairs.append((line.format(t=before + secret + after),
                          line.format(t=before + MARK + after)))
            corpus.count(kind)
        pairs += corpus.plain(FOOTERS.get(name, []))
        corpus.write(name, pairs)


def pem(kind_line, lines=4):
    body = [r(B64, 64) for _ in range(lines)]
    return (["-----BEGIN %s-----" % kind_line] + body + ["-----END %s-----" % kind_line],
            ["-----BEGIN %s-----" % kind_line] + [MARK] * lines + ["-----END %s-----" % kind_line])


def secret_line(corpus, kind, before, secret, after=""):
    corpus.count(kind)
    return (before + secret + after, before + MARK + after)


def service_files(corpus):
    setting, ipsec, key = "credential setting", "IPsec key", "private key"
    s = secret_line
    h = lambda n: r(HEX, n)
    wgkey = lambda: b64(rng.randbytes(32))

    corpus.write("xfrm_state.txt", corpus.plain([
        "src 192.0.2.10 dst 198.51.100.20",
        "\tproto esp spi 0xc0ffee01 reqid 1 mode tunnel",
        "\treplay-window 0 flag af-unspec"]) + [
        s(corpus, ipsec, "\tauth-trunc hmac(sha256) ", "0x" + h(64), " 128"),
        s(corpus, ipsec, "\tenc cbc(aes) ", "0x" + h(32))] + corpus.plain([
        "\tanti-replay context: seq 0x0, oseq 0x1a, bitmap 0x00000000",
        "src 198.51.100.20 dst 192.0.2.10",
        "\tproto esp spi 0xc0ffee02 reqid 1 mode tunnel"]) + [
        s(corpus, ipsec, "\taead rfc4106(gcm(aes)) ", "0x" + h(40), " 128"),
        s(corpus, ipsec, "ip xfrm state add src 192.0.2.1 dst 192.0.2.2 proto esp spi 7 enc "
                         "'cbc(aes)' ", "0x" + h(32))])

    corpus.write("wg0.conf", corpus.plain(["[Interface]"]) + [
        s(corpus, setting, "PrivateKey = ", wgkey())] + corpus.plain([
        "ListenPort = 51820", "", "[Peer]", "PublicKey = " + wgkey()]) + [
        s(corpus, setting, "PresharedKey = ", wgkey())] + corpus.plain([
        "AllowedIPs = 10.8.0.2/32", "Endpoint = 203.0.113.5:51820"]))
    public = wgkey()
    corpus.write("wg_dump.txt", [
        s(corpus, setting, "wg0\t", wgkey(), "\t" + public + "\t51820\toff"),
        s(corpus, setting, "wg0\t" + wgkey() + "\t", wgkey(),
          "\t203.0.113.5:51820\t10.8.0.2/32\t1764000000\t1024\t2048\t25")] +
        corpus.plain(["wg0\t" + wgkey() + "\t(none)\t(none)\t10.8.0.3/32\t0\t0\t0\toff"]))

    corpus.write("ipsec.secrets", corpus.plain(["# /etc/ipsec.secrets"]) + [
        s(corpus, ipsec, ': PSK "', r(ALNUM + " !", 20), '"'),
        s(corpus, ipsec, "%any 192.0.2.7 : PSK ", "0s" + b64(rng.randbytes(24))),
        s(corpus, ipsec, ': RSA gateway.key.pem "', r(ALNUM, 16), '"'),
        s(corpus, ipsec, 'alice : EAP "', r(ALNUM, 14), '"'),
        s(corpus, ipsec, "bob : XAUTH ", r(ALNUM, 12)),
        s(corpus, ipsec, ": PIN %smartcard1 ", r(DIGITS, 6))] +
        corpus.plain([": RSA moon.key.pem", "include /etc/ipsec.d/*.secrets"]))

    corpus.write("swanctl.conf", corpus.plain([
        "secrets {", "    ike-gw {", "        id = moon.example.org"]) + [
        s(corpus, setting, '        secret = "', r(ALNUM, 24), '"')] + corpus.plain([
        "    }", "    eap-alice {", "        id = alice"]) + [
        s(corpus, setting, "        secret = ", r(ALNUM, 18))] + corpus.plain(["    }", "}"]))

    ovpn = corpus.plain(["client", "dev tun", "remote vpn.example.org 1194",
                         "auth-user-pass /etc/openvpn/client/login.conf", "<ca>",
                         "-----BEGIN CERTIFICATE-----", r(B64, 64), "-----END CERTIFICATE-----",
                         "</ca>", "<key>"])
    plain_key, masked_key = pem("PRIVATE KEY")
    corpus.count(key)
    ovpn += list(zip(plain_key, masked_key)) + corpus.plain(["</key>", "<tls-auth>",
                                                            "#", "# 2048 bit OpenVPN static key",
                                                            "#"])
    static = ["-----BEGIN OpenVPN Static key V1-----"] + [h(32) for _ in range(16)] + [
        "-----END OpenVPN Static key V1-----"]
    static_masked = [static[0]] + [MARK] * 16 + [static[-1]]
    corpus.count(key)
    ovpn += list(zip(static, static_masked)) + corpus.plain(["</tls-auth>", "key-direction 1",
                                                            "<tls-crypt-v2>"])
    v2, v2_masked = pem("OpenVPN tls-crypt-v2 client key", 6)
    corpus.count(key)
    ovpn += list(zip(v2, v2_masked)) + corpus.plain(["</tls-crypt-v2>", "<auth-user-pass>"])
    corpus.count(setting)
    ovpn += [("alice", MARK), (r(ALNUM, 16), MARK)] + corpus.plain(["</auth-user-pass>"])
    corpus.write("client.ovpn", ovpn)
    corpus.write("login.conf", [("alice", "alice"), s(corpus, setting, "", r(ALNUM + "!%", 18))])

    corpus.write("vpn.nmconnection", corpus.plain([
        "[connection]", "id=Office VPN", "type=vpn", "", "[vpn]",
        "service-type=org.freedesktop.NetworkManager.vpnc", "Xauth username=alice",
        "IPSec gateway=vpn.example.org", "ipsec-secret-type=save", "", "[vpn-secrets]"]) + [
        s(corpus, setting, "Xauth password=", r(ALNUM, 14)),
        s(corpus, setting, "IPSec secret=", r(LOWER, 5) + " " + r(LOWER, 6) + " " + r(DIGITS, 3))] +
        corpus.plain(["", "[wifi-security]", "key-mgmt=none"]) + [
        s(corpus, setting, "wep-key0=", r(HEX, 26)),
        s(corpus, setting, "leap-password=", r(ALNUM, 12))] +
        corpus.plain(["wep-key-type=1", "", "[802-1x]", "eap=ttls;", "identity=alice"]) + [
        s(corpus, setting, "password=", r(ALNUM, 12))] + corpus.plain(["password-flags=0"]))

    corpus.write("kubeconfig", corpus.plain([
        "apiVersion: v1", "clusters:", "- cluster:",
        "    certificate-authority-data: " + b64(rng.randbytes(90)),
        "    server: https://k8s.example.org:6443", "  name: prod", "kind: Config", "users:",
        "- name: admin", "  user:",
        "    client-certificate-data: " + b64(rng.randbytes(90))]) + [
        s(corpus, setting, "    client-key-data: ", b64(rng.randbytes(90))),
        s(corpus, setting, "    token: ", r(LOWER + DIGITS, 6) + "." + r(LOWER + DIGITS, 16))] +
        corpus.plain(["- name: basic", "  user:", "    username: ops"]) + [
        s(corpus, setting, "    password: ", r(ALNUM, 16))])

    k8s = "Kubernetes secret value"
    user, password = b64(b"admin"), b64(r(ALNUM, 24).encode())
    applied = json.dumps({"apiVersion": "v1", "data": {"password": password, "username": user},
                          "kind": "Secret", "metadata": {"name": "db"}, "type": "Opaque"},
                         separators=(",", ":"))
    applied_masked = applied.replace(password, MARK).replace(user, MARK)
    corpus.count(k8s, 2)
    corpus.write("secret.yaml", corpus.plain(["apiVersion: v1", "data:"]) + [
        s(corpus, k8s, "  password: ", password), s(corpus, k8s, "  username: ", user),
        s(corpus, k8s, "  tls.key: ", b64(rng.randbytes(120)))] + corpus.plain([
        "kind: Secret", "metadata:", "  annotations:",
        "    kubectl.kubernetes.io/last-applied-configuration: |"]) + [
        ("      " + applied, "      " + applied_masked)] + corpus.plain([
        "  name: db", "  namespace: default", "stringData:"]) + [
        s(corpus, k8s, "  config.ini: ", "dsn=" + r(ALNUM, 20))] + corpus.plain([
        "type: Opaque", "---", "apiVersion: v1", "data:", "  LOG_LEVEL: debug", '  PORT: "8080"',
        "  greeting: hello world", "kind: ConfigMap", "metadata:", "  name: app"]))
    corpus.write("secret.json", corpus.plain(["{", '    "apiVersion": "v1",', '    "data": {']) + [
        s(corpus, k8s, '        "api-key": "', b64(r(ALNUM, 30).encode()), '",'),
        s(corpus, k8s, '        "ca.crt": "', b64(rng.randbytes(60)), '"')] + corpus.plain([
        "    },", '    "kind": "Secret",', '    "metadata": {', '        "name": "api"', "    }",
        "}"]))

    auth = b64(("robot:" + r(ALNUM, 20)).encode())
    corpus.count("registry credential")
    corpus.count(setting)
    config = '{"auths":{"registry.example.org":{"auth":"%s","identitytoken":"%s"}},"credsStore":"pass"}'
    corpus.write("docker_config.json", [(config % (auth, r(ALNUM, 32)), config % (MARK, MARK))])
    corpus.write("containerd_config.toml", corpus.plain([
        '[plugins."io.containerd.grpc.v1.cri".registry.configs."registry.example.org".auth]',
        '  username = "robot"']) + [
        s(corpus, setting, '  password = "', r(ALNUM, 16), '"'),
        s(corpus, "registry credential", '  auth = "', b64(("robot:" + r(ALNUM, 16)).encode()), '"'),
        s(corpus, setting, '  identitytoken = "', r(ALNUM, 32), '"')])

    corpus.write("pgpass", [
        s(corpus, setting, "db.example.org:5432:app:alice:", r(ALNUM, 14)),
        s(corpus, setting, "*:*:*:replicator:", r(ALNUM, 10) + "\\:" + r(ALNUM, 4))])
    corpus.write("postgres.sql", [
        s(corpus, setting, "ALTER ROLE app WITH LOGIN PASSWORD '", r(ALNUM, 16), "';"),
        s(corpus, setting, "CREATE USER 'report'@'%' IDENTIFIED BY '", r(ALNUM, 16), "';"),
        s(corpus, "password hash", " app      | ", "SCRAM-SHA-256$4096:%s$%s:%s" % (
            b64(rng.randbytes(16)), b64(rng.randbytes(32)), b64(rng.randbytes(32))))])
    corpus.write("my.cnf", corpus.plain(["[client]", "user=backup"]) + [
        s(corpus, setting, "password=", r(ALNUM, 14))] + corpus.plain(["", "[mysqldump]"]) + [
        s(corpus, setting, 'password = "', r(ALNUM, 6) + " " + r(ALNUM, 6), '"')])
    corpus.write("netrc", [
        s(corpus, setting, "machine ftp.example.org login alice password ", r(ALNUM, 12)),
        s(corpus, setting, "default login anonymous password ", "guest@" + r(LOWER, 6))] +
        corpus.plain(["machine api.example.org", "  login bob"]) + [
        s(corpus, setting, "  password ", r(ALNUM, 12))])
    crypt = lambda: "$6$" + r(ALNUM, 16) + "$" + r(ALNUM + "./", 86)
    corpus.write("htpasswd", [
        s(corpus, "password hash", "alice:", "$apr1$" + r(ALNUM, 8) + "$" + r(ALNUM + "./", 22)),
        s(corpus, "password hash", "bob:", "$2y$05$" + r(ALNUM + "./", 53)),
        s(corpus, "password hash", "carol:", "{SHA}" + b64(rng.randbytes(20)))])
    corpus.write("shadow", [
        s(corpus, "password hash", "root:", crypt(), ":19700:0:99999:7:::"),
        s(corpus, "password hash", "alice:", "$y$j9T$" + r(ALNUM, 22) + "$" + r(ALNUM, 43),
          ":19700:0:99999:7:::"),
        s(corpus, "password hash", "old:", r(ALNUM + "./", 13), ":12000:0:99999:7:::"),
        s(corpus, "password hash", "locked:!", crypt(), ":19700:0:99999:7:::")] +
        corpus.plain(["daemon:*:19700:0:99999:7:::", "nobody:!:19700:0:99999:7:::"]))

    corpus.write("Makefile", [
        s(corpus, setting, "DB_PASS ?= ", r(ALNUM, 12)),
        s(corpus, setting, "REGISTRY_PASSWORD := ", r(ALNUM, 12)),
        s(corpus, setting, "API_TOKEN += ", r(ALNUM, 12))] +
        corpus.plain(["TOKEN_FILE := /run/token", "all:", "\t@echo done"]))
    corpus.write("settings.php", corpus.plain(["<?php", "$db = array("]) + [
        s(corpus, setting, "  'password' => '", r(ALNUM, 12), "',"),
        s(corpus, setting, '  "db_secret" => "', r(ALNUM, 12), '",'),
        s(corpus, setting, "  :password => \"", r(ALNUM, 12), '",')] + corpus.plain([");"]))
    corpus.write("deploy.sh", corpus.plain(["#!/bin/sh"]) + [
        s(corpus, "command-line password", "curl --user 'deploy:", r(ALNUM, 6) + " " + r(ALNUM, 6),
          "' https://repo.example.org/")] + corpus.plain(["curl -s \\", "  -X PUT \\"]) + [
        s(corpus, "command-line password", "  --user admin:", r(ALNUM, 12), " \\")] +
        corpus.plain(["  https://repo.example.org/upload"]))
    corpus.write("credentials.xml", corpus.plain(["<credentials>", "  <user>svc</user>",
                                                  "  <password>"]) + [
        s(corpus, setting, "    ", r(ALNUM, 16))] + corpus.plain([
        "  </password>", "  <token_lifetime>", "    3600", "  </token_lifetime>",
        "</credentials>"]))

    ppk = corpus.plain(["PuTTY-User-Key-File-3: ssh-ed25519", "Encryption: none",
                        "Comment: alice@laptop", "Public-Lines: 2", r(B64, 64), r(B64, 20),
                        "Private-Lines: 1"])
    corpus.count(key)
    ppk += [(r(B64, 44), MARK)] + corpus.plain(["Private-MAC: " + h(64)])
    corpus.write("alice.ppk", ppk)
    corpus.write("age-key.txt", corpus.plain([
        "# created: 2026-12-05T10:00:00Z", "# public key: age1" + r(BECH32.lower(), 58)]) + [
        s(corpus, "age secret key", "", "AGE-SECRET-KEY-1" + r(BECH32, 58))])
    key_lines = [r(B64, 64) for _ in range(3)]
    private_key = "-----BEGIN PRIVATE KEY-----\\n" + "\\n".join(key_lines) + "\\n-----END PRIVATE KEY-----\\n"
    corpus.count(key)
    corpus.write("service-account.json", corpus.plain(["{", '  "type": "service_account",']) + [
        s(corpus, setting, '  "private_key_id": "', h(40), '",'),
        ('  "private_key": "%s",' % private_key, '  "private_key": "%s",' % MARK)] +
        corpus.plain(['  "client_email": "sync@project.iam.gserviceaccount.com"', "}"]))


DECOYS = [
    "kpasswd\t\t464/tcp",
    "kpasswd\t\t464/udp",
    "passwd:\t\tfiles systemd",
    "password combination.",
    "Wrong user name or",
    "password combination.",
    "the bearer authentication scheme is described in RFC 6750",
    "bearer authentication",
    "/home/alice/Pictures/party-xoxo-2019.jpg",
    "IMG_2041-xoxo-final.jpg",
    "cvs -d :pserver:anoncvs@cvs.example.org:/cvsroot co module",
    "CVSROOT=cvs://:pserver:anoncvs@anoncvs.example.org/cvs",
    "bypass=/usr/local/bin",
    "private_key\t= $dir/private/cakey.pem# The private key",
    "challengePassword_min\t\t= 4",
    "challengePassword_max\t\t= 20",
    "ssl_key = /etc/ssl/private/ssl-cert-snakeoil.key",
    "compass_heading = 270",
    "PASS: test-suite.log",
    "key-mgmt=wpa-psk",
    "auth-user-pass /etc/openvpn/client/login.conf",
    "pk_live_" + r(ALNUM, 24) + " is the publishable key",
    "AC" + r(HEX, 32) + " is the account SID",
    "disk-by-uuid 3f2a9c1e-8d5b-4d5e-9a47-6b2f0c8d9e10",
    "task-" + r(ALNUM, 48),
    "desk-" + r(ALNUM, 48),
    "import sklearn  # sk-learn",
    "from huggingface_hub import hf_hub_download",
    "ghp_short and gho_ are prefixes",
    "MAKIAGEEXAMPLEWORD1234",
    "sha256sum: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    "md5sum d41d8cd98f00b204e9800998ecf8427e  /dev/null",
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI" + r(B64, 43) + " alice@laptop",
    "PublicKey = " + b64(rng.randbytes(32)),
    "-----BEGIN CERTIFICATE-----",
    "MIIBszCCAVmgAwIBAgIU" + r(B64, 44),
    "-----END CERTIFICATE-----",
    "GET /static/app.js?v=3&sig=short HTTP/1.1",
    "echo $1$2 $HOME",
    "secret_santa_list.txt",
    "Set password = on",
    "2026-12-05 10:00:00 session 5f2b1c3e-1a2b-4c3d-8e9f-0a1b2c3d4e5f opened",
    "ii  libssl3:amd64  3.0.15-1~deb12u1  amd64  Secure Sockets Layer toolkit",
    "dapi is short for data API",
    "The token is sent with every request; a new password must have 12 characters.",
    "data:",
    "  count: 3",
    "  name: web",
    "  PORT: \"8080\"",
    "<password>",
    "<!-- nothing here -->",
    "</password>",
    '<a accesskey="n" href="general.html">Next</a>',
    "if (secret === expected) return;",
    "#password_encryption = scram-sha-256\t# scram-sha-256 or md5",
    "#jdk.security.krb5.default.initiate.credential=always-impersonate",
    "<code>12:34:56:78:9a:bc:de:f0</code>",
    "SharedAccessKeyName=RootManageSharedAccessKey",
    "secrets {",
]


def main():
    parser = argparse.ArgumentParser(description="Write the generated masking corpus.")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "corpus"))
    args = parser.parse_args()
    root = os.path.join(args.out, "generated")
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    corpus = Corpus(root)
    variants = token_variants()
    token_files(corpus, variants)
    service_files(corpus)
    corpus.write("decoys.txt", corpus.plain(DECOYS))
    files = len([n for n in os.listdir(root) if not n.endswith(".expected")])
    totals = ", ".join("%d %s" % (corpus.counts[one], one if corpus.counts[one] == 1 else many)
                       for one, many in KINDS if corpus.counts.get(one))
    unknown = set(corpus.counts) - {one for one, _ in KINDS}
    if unknown:
        sys.exit("unknown kinds: %s" % ", ".join(sorted(unknown)))
    with open(os.path.join(args.out, "generated.note"), "w", newline="\n") as f:
        f.write("Masked in %d scanned files: %s\n" % (files, totals))
    print("%d files, %d token variants in %d contexts" % (files, len(variants), len(CONTEXTS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
