// The kinds of text the masker replaces, as the summary counts them.
#pragma once

#include <cstddef>
#include <string>

namespace velt {
namespace mask {

enum class MaskKind {
  kSetting,        // value of a password-, secret-, token- or key-like setting
  kOption,         // password given to a program on its command line
  kHeader,         // Authorization / Proxy-Authorization credentials
  kCookie,         // Cookie / Set-Cookie values
  kUrlCredential,  // the password of scheme://user:password@host
  kPrivateKey,     // a PEM private key block
  kJwt,            // a JSON web token
  kBearer,         // a bearer token
  kCloudKey,       // access keys of cloud and code-hosting services
  kHostName,       // pseudonymised host or domain name
  kIpv4,           // pseudonymised IPv4 address
  kIpv6,           // pseudonymised IPv6 address
  kMac,            // pseudonymised MAC address
};

constexpr size_t kMaskKindCount = static_cast<size_t>(MaskKind::kMac) + 1;

// True for the kinds replaced by pseudonyms rather than by the marker.
inline bool IsHostKind(MaskKind kind) { return kind >= MaskKind::kHostName; }

// "3 IPv4 addresses", "1 private key".
std::wstring CountText(MaskKind kind, unsigned long long count);
// The kind's key in manifest.json: "ipv4_address", "private_key".
const char* KindKey(MaskKind kind);

}  // namespace mask
}  // namespace velt
