#include "mask/SecretRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "velt/mask/BundleMasker.h"

namespace velt {
namespace mask {

namespace {

// The name of a credential setting: a word that names a password, secret,
// token or key, with whatever the name adds around it ("db_password",
// "X-Api-Key", "wpa-psk", "PresharedKey"), or "pass" after a separator
// ("DB_PASS"; a bare "pass" begins the lines of test reports). A bare "key" is not one (it is as often a file name or a map
// key), nor is "pwd" without a separator next to it (PWD and OLDPWD are
// folders).
const std::string kKey =
    R"re((?P<k>[a-z0-9_.-]*(?:pass(?:word|wd|phrase|wort)|secret|token|)re"
    R"re(api[_-]?key|(?:access|private|secret|preshared|account|auth|encryption|signing|master|)re"
    R"re(wep|session|client|app|application|routing|integration|service|license)[_-]?key[0-9]*|)re"
    R"re(privkey|psk|requirepass|masterauth)[a-z0-9_.-]*|)re"
    R"re([a-z0-9_.-]*[_.-]pass|[a-z0-9_.-]*[_.-]pwd[a-z0-9_.-]*|pwd[_.-][a-z0-9_.-]*))re";

const std::string kQuoted = QuotedValuePattern();
// An unquoted value inside a line: up to white space or punctuation that
// ends values in URLs, mount options and markup.
const std::string kToken = R"re(([^ \t\r\n,;&"'<>(){}\[\]]+))re";
// An unquoted value that ends its line: the rest of the line.
const std::string kRest = R"re(([^ \t\r\n](?:[^\r\n]*[^ \t\r\n])?))re";
// What assigns a value: "=>" before "=", so that the arrow stays.
const std::string kAssign = R"re((?:=>|::?=|[?+]=|=|:))re";

// Where a "name: value" line may begin: at the start of a line or right after
// a journal or syslog prefix ("sshd[42]: ").
const std::string kLineStart = R"re((?:^|\]: ))re";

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

const char* QuotedValuePattern() {
  // A value in double quotes (backslash escapes allowed) or single quotes:
  // the text between the quotes is masked.
  return R"re("((?:[^"\\\r\n]|\\.)*)"|'([^'\r\n]*)')re";
}

void AppendSecretRules(std::vector<RuleDefinition>& rules) {
  const MaskKind setting = MaskKind::kSetting;
  const RuleAction groups = RuleAction::kMaskGroups;
  // name = value, name: value, name := value, name ?= value, name => value
  // as a line of its own (INI, YAML, shell, make, Perl, Ruby symbols): the
  // value is the rest of the line.
  rules.push_back({setting, groups,
                   "(?im)" + kLineStart + R"re([ \t]*["':]?)re" + kKey + R"re(["']?[ \t]*)re" +
                       kAssign + R"re([ \t]*(?:)re" + kQuoted + "|" + kRest + ")"});
  // The same after a name of two or three words (NetworkManager's VPN
  // secrets: "Xauth password=...", "IPSec secret=...").
  rules.push_back({setting, groups,
                   R"re((?im)^[ \t]*(?:[a-z0-9_.-]+[ \t]){1,2})re" + kKey +
                       R"re([ \t]*=[ \t]*(?:)re" + kQuoted + "|" + kRest + ")"});
  // "name": value and 'name' => value inside a line (JSON, header options).
  rules.push_back({setting, groups,
                   R"re((?i)["'])re" + kKey + R"re(["']?[ \t]*(?:=>|:|=)[ \t]*(?:)re" + kQuoted +
                       "|" + kToken + ")"});
  // name=value anywhere (command lines, URLs' query strings, XML attributes,
  // mount options).
  rules.push_back({setting, groups,
                   "(?i)" + kKey + R"re(["']?[ \t]*=[ \t]*(?:)re" + kQuoted + "|" + kToken + ")"});
  // name value as a line of its own, one word for a value ("requirepass x",
  // ifupdown's "wpa-psk x", .netrc's "password x").
  rules.push_back({setting, RuleAction::kMaskWord,
                   R"re((?im)^[ \t]*)re" + kKey + R"re([ \t]+([^ \t\r\n=:]+)[ \t]*\r?$)re"});
  // <password>value</password>, with or without a name space or attributes.
  rules.push_back(
      {setting, groups,
       R"re((?i)<(?:[a-z0-9_.-]+:)?)re" + kKey + R"re((?:[ \t][^>\r\n]*)?>([^<\r\n]+)</)re"});
  // <password> alone on its line, the value on the lines below.
  rules.push_back({setting, RuleAction::kBlockBegin,
                   R"re((?im)^[ \t]*<(?:[a-z0-9_.-]+:)?)re" + kKey +
                       R"re((?:[ \t][^>\r\n]*)?>[ \t]*\r?$)re",
                   BlockType::kElement});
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
  // curl -u user:password, --user, --proxy-user, quoted or not, also on a
  // continuation line of the command.
  rules.push_back(
      {option, groups,
       R"re((?m)(?:^|[ \t/])curl(?:[ \t]|\\\r?\n)(?:(?:[^\r\n\\]|\\[^\r\n]|\\\r?\n)*?[ \t\n])?)re"
       R"re((?:-u|--user|--proxy-user|-U)(?:[ \t]+|=)?(?:"[^":\r\n]*:((?:[^"\\\r\n]|\\.)*)"|)re"
       R"re('[^':\r\n]*:([^'\r\n]*)'|[^: \t\r\n"']*:([^ \t\r\n"']+)))re"});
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
  // scheme://user:password@host, and scheme://:password@host; not
  // "cvs://:pserver:anoncvs@host", where ":pserver:" is a method.
  rules.push_back({MaskKind::kUrlCredential, groups,
                   R"re((?i)\b[a-z][a-z0-9+.-]*://(?:[^/\s:@"'<>]+:([^/\s@"'<>]+)|)re"
                   R"re(:([^/\s:@"'<>]+))@)re"});

  rules.push_back({MaskKind::kBearer, RuleAction::kMaskToken,
                   R"re((?i)\bbearer[ \t]+([A-Za-z0-9._~+/=-]{8,}))re"});
  // Token shapes, by the token scanner.
  rules.push_back({MaskKind::kSetting, RuleAction::kTokens, std::string()});
  AppendServiceRules(rules);
}

bool IsSettingName(const re2::StringPiece& text, const re2::StringPiece& name) {
  // A name begins a word: "bypass" does not name a password.
  if (name.data() > text.data() && std::isalnum(static_cast<unsigned char>(name.data()[-1]))) {
    return false;
  }
  // Endings that make the setting about the secret (its type, flags, file,
  // length, lifetime, name...) rather than the secret; OpenVPN's "auth-user-pass"
  // names the file that holds it.
  static const char* const kEndings[] = {
      "flags",    "type",           "file",    "path",   "dir",     "length", "len",
      "size",     "mgmt",           "method",  "mode",   "policy",  "format", "timeout",
      "lifetime", "expiry",         "expires", "prompt", "count",   "url",    "uri",
      "endpoint", "authentication", "helper",  "hint",   "command", "cmd",    "name",
      "encryption", "min",      "max",
      "user-pass"};
  std::string lower = Lower(name);
  // "passwd:" begins the lines of nsswitch.conf and the messages of passwd.
  if (lower == "passwd") {
    return false;
  }
  return std::none_of(std::begin(kEndings), std::end(kEndings),
                      [&lower](const char* ending) { return EndsWith(lower, ending); });
}

namespace {

// A path naming the file that holds the secret ("$dir/private/cakey.pem",
// "/etc/ssl/private/server.key"), not the secret: it begins like a path,
// holds nothing but path characters and ends in a file extension. A comment
// right after it ("...pem# The private key") is not part of it.
bool IsFilePath(const re2::StringPiece& value) {
  const std::string path(value.data(), std::find(value.begin(), value.end(), '#'));
  auto startsWith = [&path](const char* prefix) { return path.rfind(prefix, 0) == 0; };
  const bool pathStart = startsWith("/") || startsWith("$") || startsWith("~/") ||
                         startsWith("./") || startsWith("../");
  if (!pathStart || path.find('/') == std::string::npos) {
    return false;
  }
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("_./${}()~+-", c);
  });
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (!plain || dot == std::string::npos || dot < slash) {
    return false;
  }
  const std::string extension = path.substr(dot + 1);
  return extension.size() >= 2 && extension.size() <= 8 &&
         std::all_of(extension.begin(), extension.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

bool IsPlaceholderValue(const re2::StringPiece& value) {
  static const char* const kWords[] = {"yes", "no",   "true", "false",    "on",
                                       "off", "none", "null", "nil",      "(null)",
                                       "0",   "1",    "2",    "required", "optional"};
  if (value == BundleMasker::kMarker ||
      (!value.empty() &&
       std::all_of(value.begin(), value.end(), [](char c) { return c == '*'; }))) {
    return true;
  }
  // One character ("accesskey="h"" in HTML, "secrets {" beginning a
  // section), or a comparison read as an assignment ("secret === x").
  if (value.size() == 1 || value[0] == '=' || IsFilePath(value)) {
    return true;
  }
  std::string lower = Lower(value);
  // A port and protocol: /etc/services' "kpasswd 464/tcp".
  size_t slash = lower.find('/');
  if (slash != std::string::npos && slash > 0 &&
      std::all_of(lower.begin(), lower.begin() + slash, ::isdigit) &&
      (lower.compare(slash, std::string::npos, "/tcp") == 0 ||
       lower.compare(slash, std::string::npos, "/udp") == 0 ||
       lower.compare(slash, std::string::npos, "/sctp") == 0 ||
       lower.compare(slash, std::string::npos, "/ddp") == 0)) {
    return true;
  }
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&lower](const char* word) { return lower == word; });
}

bool IsProseWord(const re2::StringPiece& value) {
  return value.size() >= 2 && std::strchr(".,;:!?", value[value.size() - 1]) != nullptr &&
         std::all_of(value.begin(), value.end() - 1,
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

bool LooksLikeToken(const re2::StringPiece& value) {
  if (value.size() >= 32) {
    return true;
  }
  return value.size() >= 8 &&
         std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ForEachJsonValue(const re2::StringPiece& object,
                      const std::function<void(const re2::StringPiece&)>& value) {
  // "name":"value" pairs: every second string, after a colon.
  bool afterColon = false;
  for (size_t at = 0; at < object.size(); ++at) {
    char c = object[at];
    if (c == ':') {
      afterColon = true;
    } else if (c == ',') {
      afterColon = false;
    } else if (c == '"') {
      size_t close = at + 1;
      while (close < object.size() && object[close] != '"') {
        close += object[close] == '\\' ? 2 : 1;
      }
      if (afterColon && close < object.size() && close > at + 1) {
        value(re2::StringPiece(object.data() + at + 1, close - at - 1));
      }
      at = close;
    }
  }
}

}  // namespace mask
}  // namespace velt
