#include "mask/SecretRules.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "velt/mask/BundleMasker.h"

namespace velt {
namespace mask {

namespace {

// The name of a credential setting: a word that names a password, secret,
// token or key, with whatever the name adds around it ("db_password",
// "X-Api-Key", "wpa-psk", "PresharedKey"). A bare "key" is not one (it is as
// often a file name or a map key), nor is "pwd" without a separator next to
// it (PWD and OLDPWD are folders).
const std::string kKey =
    R"re((?P<k>[a-z0-9_.-]*(?:pass(?:word|wd|phrase|wort)|secret|token|api[_-]?key|)re"
    R"re((?:access|private|secret|preshared|account|auth|encryption|signing|master|wep|)re"
    R"re(session|client)[_-]?key[0-9]*|privkey|psk|requirepass|masterauth)[a-z0-9_.-]*|)re"
    R"re([a-z0-9_.-]*[_.-]pwd[a-z0-9_.-]*|pwd[_.-][a-z0-9_.-]*))re";

// A value in double quotes (backslash escapes allowed) or single quotes: the
// text between the quotes is masked.
const std::string kQuoted = R"re("((?:[^"\\\r\n]|\\.)*)"|'([^'\r\n]*)')re";
// An unquoted value inside a line: up to white space or punctuation that
// ends values in URLs, mount options and markup.
const std::string kToken = R"re(([^ \t\r\n,;&"'<>(){}\[\]]+))re";
// An unquoted value that ends its line: the rest of the line.
const std::string kRest = R"re(([^ \t\r\n](?:[^\r\n]*[^ \t\r\n])?))re";

// Where a "name: value" line may begin: at the start of a line or right after
// a journal or syslog prefix ("sshd[42]: ").
const std::string kLineStart = R"re((?:^|\]: ))re";

}  // namespace

void AppendSecretRules(std::vector<RuleDefinition>& rules) {
  const MaskKind setting = MaskKind::kSetting;
  const RuleAction groups = RuleAction::kMaskGroups;
  // name = value, name: value, name := value, name => value as a line of
  // its own (INI, YAML, shell, Perl): the value is the rest of the line.
  rules.push_back({setting, groups,
                   "(?im)" + kLineStart + R"re([ \t]*["']?)re" + kKey +
                       R"re(["']?[ \t]*(?:=|:=?|=>)[ \t]*(?:)re" + kQuoted + "|" + kRest + ")"});
  // "name": value and 'name' => value inside a line (JSON, header options).
  rules.push_back({setting, groups,
                   R"re((?i)["'])re" + kKey + R"re(["']?[ \t]*(?::|=>?)[ \t]*(?:)re" + kQuoted +
                       "|" + kToken + ")"});
  // name=value anywhere (command lines, URLs' query strings, XML attributes,
  // mount options).
  rules.push_back({setting, groups,
                   "(?i)" + kKey + R"re(["']?[ \t]*=[ \t]*(?:)re" + kQuoted + "|" + kToken + ")"});
  // name value as a line of its own, one word for a value ("requirepass x",
  // ifupdown's "wpa-psk x").
  rules.push_back(
      {setting, groups, R"re((?im)^[ \t]*)re" + kKey + R"re([ \t]+([^ \t\r\n=:]+)[ \t]*\r?$)re"});
  // <password>value</password>, with or without a name space or attributes.
  rules.push_back(
      {setting, groups,
       R"re((?i)<(?:[a-z0-9_.-]+:)?)re" + kKey + R"re((?:[ \t][^>\r\n]*)?>([^<\r\n]+)</)re"});
  // <add key="Password" value="x"/>
  rules.push_back({setting, groups,
                   R"re((?i)\b(?:key|name)[ \t]*=[ \t]*["'])re" + kKey +
                       R"re(["'][ \t]+value[ \t]*=[ \t]*["']([^"'\r\n]*)["'])re"});

  const MaskKind option = MaskKind::kOption;
  // --password value, -token value (the value does not start with a dash).
  rules.push_back({option, groups,
                   R"re((?im)(?:^|[ \t"'])--?)re" + kKey + R"re([ \t]+(?:)re" + kQuoted +
                       R"re(|([^- \t\r\n"'][^ \t\r\n"']*)))re"});
  // -pSECRET only where the program is known to take its password so
  // (MySQL and MariaDB clients), and sshpass -p SECRET.
  rules.push_back(
      {option, groups,
       R"re((?m)(?:^|[ \t/])(?:(?:mysql|mysqldump|mysqladmin|mysqlimport|mysqlcheck|mysqlshow|)re"
       R"re(mysqlpump|mariadb|mariadb-dump|mariadb-admin|mariadb-import|mariadb-check)re"
       R"re()[ \t](?:[^\r\n]*?[ \t])?-p|sshpass[ \t](?:[^\r\n]*?[ \t])?-p[ \t]*)([^ \t\r\n]+))re"});
  // curl -u user:password, --user, --proxy-user.
  rules.push_back(
      {option, groups,
       R"re((?m)(?:^|[ \t/])curl[ \t](?:[^\r\n]*?[ \t])?(?:-u|--user|--proxy-user|-U))re"
       R"re((?:[ \t]+|=)?["']?[^: \t\r\n"']*:([^ \t\r\n"']+))re"});
  // openssl -passin pass:SECRET
  rules.push_back({option, groups, R"re((?i)-pass(?:in|out)?[ \t]+pass:([^ \t\r\n"']+))re"});

  // Authorization: Basic/Bearer/Digest ... (the scheme stays, the rest goes).
  rules.push_back({MaskKind::kHeader, groups,
                   R"re((?i)\b(?:proxy-)?authori[sz]ation["']?[ \t]*[:=][ \t]*["']?)re"
                   R"re((?:(?:basic|bearer|digest|negotiate|ntlm|token|aws4-hmac-sha256)[ \t]+)?)re"
                   R"re(([^ \t\r\n"'](?:[^\r\n"']*[^ \t\r\n"'])?))re"});
  rules.push_back({MaskKind::kCookie, groups,
                   R"re((?i)\b(?:set-)?cookie["']?[ \t]*:[ \t]*["']?)re"
                   R"re(([^ \t\r\n"'](?:[^\r\n"']*[^ \t\r\n"'])?))re"});
  // scheme://user:password@host
  rules.push_back({MaskKind::kUrlCredential, groups,
                   R"re((?i)\b[a-z][a-z0-9+.-]*://[^/\s:@"'<>]*:([^/\s@"'<>]+)@)re"});

  rules.push_back({MaskKind::kPrivateKey, RuleAction::kPemBegin,
                   R"re(-----BEGIN[ A-Z0-9]*PRIVATE KEY(?: BLOCK)?-----)re"});
  rules.push_back({MaskKind::kPrivateKey, RuleAction::kPemEnd,
                   R"re(-----END[ A-Z0-9]*PRIVATE KEY(?: BLOCK)?-----)re"});

  // A JWT: base64url header and payload that both begin with '{"'.
  rules.push_back({MaskKind::kJwt, groups,
                   R"re(\b(eyJ[A-Za-z0-9_-]{8,}\.eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]*))re"});
  rules.push_back({MaskKind::kBearer, RuleAction::kMaskToken,
                   R"re((?i)\bbearer[ \t]+([A-Za-z0-9._~+/=-]{8,}))re"});
  // Access key IDs with a fixed prefix: AWS, Google API, GitHub, GitLab,
  // Slack, Stripe.
  rules.push_back(
      {MaskKind::kCloudKey, groups,
       R"re(\b((?:AKIA|ASIA|AGPA|AIDA|AROA|AIPA|ANPA|ANVA|APKA)[A-Z0-9]{16}|)re"
       R"re(AIza[0-9A-Za-z_-]{35}|gh[pousr]_[A-Za-z0-9]{36,}|github_pat_[A-Za-z0-9_]{22,}|)re"
       R"re(glpat-[A-Za-z0-9_-]{20,}|xox[abposr]-[A-Za-z0-9-]{10,}|)re"
       R"re([sr]k_live_[0-9A-Za-z]{24,})\b)re"});
}

namespace {

std::string Lower(const re2::StringPiece& text) {
  std::string lower(text.data(), text.size());
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool EndsWith(const std::string& text, const char* end) {
  size_t length = std::char_traits<char>::length(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

bool IsHarmlessSettingName(const re2::StringPiece& name) {
  // Endings that make the setting about the secret (its type, flags, file,
  // length, lifetime...) rather than the secret.
  static const char* const kEndings[] = {
      "flags",    "type",           "file",    "path",   "dir",     "length", "len",
      "size",     "mgmt",           "method",  "mode",   "policy",  "format", "timeout",
      "lifetime", "expiry",         "expires", "prompt", "count",   "url",    "uri",
      "endpoint", "authentication", "helper",  "hint",   "command", "cmd"};
  std::string lower = Lower(name);
  // "passwd:" begins the lines of nsswitch.conf and the messages of passwd.
  if (lower == "passwd") {
    return true;
  }
  for (const char* ending : kEndings) {
    if (EndsWith(lower, ending)) {
      return true;
    }
  }
  return false;
}

bool IsPlaceholderValue(const re2::StringPiece& value) {
  static const char* const kWords[] = {"yes", "no",   "true", "false",    "on",
                                       "off", "none", "null", "nil",      "(null)",
                                       "0",   "1",    "2",    "required", "optional"};
  if (value == BundleMasker::kMarker ||
      (!value.empty() &&
       std::all_of(value.begin(), value.end(), [](char c) { return c == '*'; }))) {
    return true;
  }
  std::string lower = Lower(value);
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&lower](const char* word) { return lower == word; });
}

bool LooksLikeToken(const re2::StringPiece& value) {
  if (value.size() >= 32) {
    return true;
  }
  return value.size() >= 8 &&
         std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace mask
}  // namespace velt
