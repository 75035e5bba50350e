// The kinds of text the masker replaces, as the summary counts them: the
// forms a secret is recognised by (a setting's value, a header...), the
// token families recognised by their shape alone, and the host names and
// addresses replaced by pseudonyms. The note lists them in this order.
#pragma once

#include <cstddef>
#include <string>

namespace velt {
namespace mask {

enum class MaskKind {
  kSetting,           // value of a password-, secret-, token- or key-like setting
  kOption,            // password given to a program on its command line
  kHeader,            // Authorization / Proxy-Authorization credentials
  kCookie,            // Cookie / Set-Cookie values
  kUrlCredential,     // the password of scheme://user:password@host
  kBearer,            // a bearer token after the word "bearer"
  // What the secret is, whatever form it stands in.
  kPrivateKey,        // a private key block (PEM, OpenSSH, PuTTY, OpenVPN static keys)
  kPasswordHash,      // crypt(3), LDAP-style and SCRAM password hashes
  kIpsecKey,          // IPsec keys and pre-shared secrets
  kKubernetesSecret,  // a value of a Kubernetes Secret's data
  // Token families, recognised by their shape wherever they stand.
  kAwsKeyId,
  kBedrockKey,
  kGoogleApiKey,
  kGoogleOAuth,
  kAzureClientSecret,
  kAzureStorage,
  kGitHub,
  kGitLab,
  kSlack,
  kSlackWebhook,
  kJwt,
  kRegistryAuth,
  kStripe,
  kTwilio,
  kSendGrid,
  kMailgun,
  kNpm,
  kPyPi,
  kDockerHub,
  kVault,
  kTerraform,
  kShopify,
  kAtlassian,
  kDigitalOcean,
  kHeroku,
  kHuggingFace,
  kOpenAi,
  kAnthropic,
  kDatabricks,
  kGrafana,
  kNewRelic,
  kSentry,
  kLinear,
  kNotion,
  kPostman,
  kDoppler,
  kPulumi,
  kAge,
  // Replaced by pseudonyms rather than by the marker.
  kHostName,
  kIpv4,
  kIpv6,
  kMac,
};

constexpr size_t kMaskKindCount = static_cast<size_t>(MaskKind::kMac) + 1;

// A kind that says what the secret is (a private key, a token family)
// rather than the form it stands in: a value that is both
// ("GITHUB_TOKEN=ghp_...") counts as what it is.
inline bool IsSpecificKind(MaskKind kind) {
  return kind >= MaskKind::kPrivateKey && kind < MaskKind::kHostName;
}

// "3 IPv4 addresses", "1 GitHub token".
std::wstring CountText(MaskKind kind, unsigned long long count);
// The kind's key in manifest.json: "ipv4_address", "private_key".
const char* KindKey(MaskKind kind);

}  // namespace mask
}  // namespace velt
