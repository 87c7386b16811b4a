/*
 * Collects a save_config request step by step, asking the package only for what the previous step
 * allows. An early return leaves `request` unset and `failure` filled, so a caller can test either
 * one.
 */
#include "kernelbypass/handover_request.h"

#include "kernelbypass/handover_plan.h"

namespace zelvo::kernelbypass {

HandoverRequest ask_handover_request(Package* package, const config::ZelvoRecord& record) {
  HandoverRequest answer;
  const config::Value* nics = record.nics();
  if (nics == nullptr) {
    answer.failure = "no NICs are selected ('nics' is missing)";
    return answer;
  }
  // This comes after the `nics` test, so a record without NICs gets that reason even when the
  // package is null.
  if (package == nullptr) {
    answer.failure = "the package is not loaded";
    return answer;
  }
  const auto nic_list = package->get_nic_list();
  if (!nic_list) {
    answer.failure = "the package's NIC list is not available";
    return answer;
  }
  const std::vector<NicRecord> selected = select_nics(*nic_list, *nics);
  answer.mellanox = mellanox_addresses(selected);
  const auto numa_nodes = package->get_numa_entries();
  if (!numa_nodes) {
    answer.failure = "the package's NUMA nodes are not available";
    return answer;
  }
  answer.request = build_save_config_request(selected, *numa_nodes, record.isolated_cores());
  return answer;
}

}  // namespace zelvo::kernelbypass
