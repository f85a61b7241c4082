/*
 * Recognises the keyboard's collections among all HID paths. A path is first screened on the
 * vendor and product numbers written in it. Only then is it opened, and the opened collection's
 * attributes and usage are checked. Keyboard paths refused for lack of rights are gathered, one
 * entry per device node.
 */
#include "device/collection_match.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/hid_path.h"

namespace mvk {
namespace {

// A path without "vid_" or "pid_" reads as 0 and so never matches. Masking keeps only the low 16
// bits of a longer number.
bool PathNamesKeyboard(std::string_view path) {
  return (PathNumber(path, "vid_") & 0xFFFF) == kKeyboardVendorId &&
         (PathNumber(path, "pid_") & 0xFFFF) == kKeyboardProductId;
}

bool IsWanted(const CHidDevice& device, HidUsageId wanted) {
  const HidAttributes attributes = device.Attributes();
  const HidCaps caps = device.Capabilities();
  return attributes.vendorId == kKeyboardVendorId && attributes.productId == kKeyboardProductId &&
         caps.usagePage == wanted.usagePage && caps.usage == wanted.usage;
}

// One entry per node, however many of its collections were refused.
void NoteNode(std::vector<std::string>& nodes, const std::string& path) {
  const auto parts = SplitHidCollectionPath(path);
  const std::string node = parts ? parts->node : path;
  if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) {
    nodes.push_back(node);
  }
}

}  // namespace

uint32_t PathNumber(std::string_view path, std::string_view key) {
  // The search finds the first occurrence of key in any mix of case. sscanf then reads hexadecimal
  // digits up to the first other character: "VID_1a2b&PID" with key "vid_" gives 0x1A2B. No digits
  // after the key also gives 0.
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  const auto sameLetter = [&lower](char a, char b) { return lower(a) == lower(b); };
  const auto at = std::search(path.begin(), path.end(), key.begin(), key.end(), sameLetter);
  if (at == path.end()) {
    return 0;
  }
  const std::string rest(at + key.size(), path.end());
  unsigned number = 0;
  return std::sscanf(rest.c_str(), "%x", &number) == 1 ? number : 0;
}

bool OpenKeyboardCollection(CHidDevice& device, HidUsageId wanted, const HidOpenOptions& options,
                            std::vector<std::string>* deniedNodes) {
  // The cursor moves past every path tried, so a later call on the same list goes on after the
  // match.
  while (const auto path = device.NextDevicePath()) {
    if (!PathNamesKeyboard(*path)) {
      continue;
    }
    if (!device.Open(*path, options)) {
      // Only a refusal for rights is recorded. Other open failures pass over the path silently.
      if (deniedNodes != nullptr && device.LastOpenError() == HidOpenError::Denied) {
        NoteNode(*deniedNodes, *path);
      }
      continue;
    }
    if (IsWanted(device, wanted)) {
      return true;
    }
    device.Close();
  }
  return false;
}

}  // namespace mvk
