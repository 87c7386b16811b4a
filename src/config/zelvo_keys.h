#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo::config {

// The keys of the section zelvo_config, in the order of the table below.
enum class Key : unsigned char {
  kDpdkMode,
  kConductorCores,
  kVirtualInterfacePollingCore,
  kMainCore,
  kForbiddenCores,
  kNetworkBufferQueueDepthRx,
  kNetworkBufferQueueDepthTx,
  kMaxRxQueues,
  kMaxTxQueues,
  kPtpDomain,
  kPtpNic,
  kTimestampMode,
  kNics,
  kMainNic,
  kUsePtp,
};

// What a key's value is and how the application uses it.
enum class KeyKind : unsigned char {
  kMode,        // the mode; its element is always written, as DPDK or Socket
  kSingleCore,  // a list with one logical CPU, one element per item
  kCoreList,    // a list of logical CPUs, one element per item
  kValue,       // any value, written as one element
  kPtpSwitch,   // whether the PTP element is rebuilt
  kPtpValue,    // a PTP setting; written into the rebuilt PTP element when it has a path
  kNicList,     // the PCI addresses handed to the kernel-bypass package
};

struct ZelvoKey {
  Key key;
  std::string_view name;
  KeyKind kind;
  // Where the template edits put the value; empty for a key written nowhere
  // in the service's XML file.
  std::string_view xml_path;
  // kSingleCore, kCoreList: whether logical CPU 0 may be chosen when the
  // wizard keeps it from the service, and whether the cores are taken from
  // the service's scheduling (handed to the package as isolated cores).
  bool core_0_allowed = false;
  bool isolated = false;
  // The key's place in a saved file: the order in which the wizard sets the keys.
  int saved_place = 0;
};

// Rows in the order of the template edits: the rows with a path and a kind
// other than PTP are the edit rows, in this order; the PTP rows with a path
// rebuild the PTP element in this order.
inline constexpr std::array<ZelvoKey, 15> kZelvoKeys{{
    {Key::kDpdkMode, "dpdk_mode", KeyKind::kMode, "./Core/KernelNetworkMode", false, false, 0},
    {Key::kConductorCores, "conductor_cores", KeyKind::kCoreList, "./Core/DPDK/ConductorCore", false, true, 4},
    {Key::kVirtualInterfacePollingCore, "virtual_interface_polling_core", KeyKind::kSingleCore,
     "./Core/DPDK/VirtualInterfacePollingCore", false, true, 2},
    {Key::kMainCore, "main_core", KeyKind::kSingleCore, "./Core/DPDK/MainCore", false, true, 3},
    {Key::kForbiddenCores, "forbidden_cores", KeyKind::kCoreList, "./CPU/ForbiddenCore", true, false, 5},
    {Key::kNetworkBufferQueueDepthRx, "network_buffer_queue_depth_rx", KeyKind::kValue,
     "./Core/NetworkBufferQueueDepthRX", false, false, 11},
    {Key::kNetworkBufferQueueDepthTx, "network_buffer_queue_depth_tx", KeyKind::kValue,
     "./Core/NetworkBufferQueueDepthTX", false, false, 12},
    {Key::kMaxRxQueues, "max_rx_queues", KeyKind::kValue, "./Network/DPDK/MaxRxQueues", false, false, 13},
    {Key::kMaxTxQueues, "max_tx_queues", KeyKind::kValue, "./Network/DPDK/MaxTxQueues", false, false, 14},
    {Key::kPtpDomain, "ptp_domain", KeyKind::kPtpValue, "./Ptp/DomainNumber", false, false, 6},
    {Key::kPtpNic, "ptp_nic", KeyKind::kPtpValue, "./Ptp/InterfaceName", false, false, 8},
    {Key::kTimestampMode, "timestamp_mode", KeyKind::kPtpValue, "./Ptp/TimeStamping", false, false, 9},
    {Key::kNics, "nics", KeyKind::kNicList, "", false, false, 1},
    {Key::kMainNic, "main_nic", KeyKind::kPtpValue, "", false, false, 7},
    {Key::kUsePtp, "use_ptp", KeyKind::kPtpSwitch, "", false, false, 10},
}};

inline constexpr std::size_t kZelvoKeyCount = kZelvoKeys.size();

// The row of a key.
constexpr const ZelvoKey& zelvo_key(Key key) { return kZelvoKeys[static_cast<std::size_t>(key)]; }

// The key's name in the file, as a map key.
inline std::string name_of(Key key) { return std::string(zelvo_key(key).name); }

// Whether a key holds logical CPUs.
constexpr bool is_core_key(const ZelvoKey& row) {
  return row.kind == KeyKind::kSingleCore || row.kind == KeyKind::kCoreList;
}

// The keys in the order of a saved file.
constexpr std::array<Key, kZelvoKeyCount> keys_in_saved_order() {
  std::array<Key, kZelvoKeyCount> order{};
  for (const ZelvoKey& row : kZelvoKeys) order[static_cast<std::size_t>(row.saved_place)] = row.key;
  return order;
}

// Each row stands at its key's place, and the saved places are 0 to 14, once each.
constexpr bool table_is_consistent() {
  std::array<bool, kZelvoKeyCount> placed{};
  for (std::size_t i = 0; i < kZelvoKeyCount; ++i) {
    const ZelvoKey& row = kZelvoKeys[i];
    if (static_cast<std::size_t>(row.key) != i) return false;
    if (row.saved_place < 0 || static_cast<std::size_t>(row.saved_place) >= kZelvoKeyCount) return false;
    if (placed[static_cast<std::size_t>(row.saved_place)]) return false;
    placed[static_cast<std::size_t>(row.saved_place)] = true;
  }
  return true;
}
static_assert(table_is_consistent());

}  // namespace zelvo::config
