/*
 * Carries out each package call as one request line and one reply line over the channel. The
 * public methods build the request, call() does the exchange and sorts the outcomes, and the
 * protocol functions turn the returned JSON into typed results. Failures are printed where they
 * are found, so callers only see a missing value or false.
 */
#include "kernelbypass/bridge_package.h"

#include "console/exit_status.h"
#include "kernelbypass/bridge_protocol.h"

namespace zelvo::kernelbypass {

BridgePackage::BridgePackage(console::Console& console, std::unique_ptr<Channel> channel)
    : console_(console), channel_(std::move(channel)) {}

void BridgePackage::fail(std::string_view name, std::string_view reason) {
  console::print_error(console_, call_failed_message(name, reason));
}

std::optional<nlohmann::json> BridgePackage::call(std::string_view name, const std::string& request_line) {
  // The channel is not touched again after its end; the stored reason is printed under the name of
  // the new call.
  if (ended_) {
    fail(name, *ended_);
    return std::nullopt;
  }
  // The package writes to the same console: what we wrote comes first.
  console_.flush();
  const Exchange exchange = channel_->exchange(request_line);
  switch (exchange.outcome) {
    case Exchange::Outcome::kInterrupted:
      console_.flush();
      // Follows the shell's convention: SIGINT, signal 2, gives exit status 130.
      throw FatalExit{128 + exchange.signal_number};
    case Exchange::Outcome::kEnded:
      ended_ = exchange.reason;
      fail(name, *ended_);
      return std::nullopt;
    case Exchange::Outcome::kReply:
      break;
  }
  const Reply reply = parse_reply(exchange.line);
  switch (reply.kind) {
    case Reply::Kind::kOk:
      return reply.value;
    case Reply::Kind::kInterrupted:
      console_.flush();
      throw FatalExit{kExitInterrupted};
    // Covers kError and also the two load report kinds, which are no answer to a call.
    default:
      fail(name, reply.text);
      return std::nullopt;
  }
}

std::optional<std::vector<NicRecord>> BridgePackage::nic_call(std::string_view name) {
  const auto value = call(name, plain_request(name));
  if (!value) return std::nullopt;
  auto nics = nic_records_from(*value);
  if (!nics) {
    // The call itself succeeded here, but its result has the wrong shape; that is reported like
    // any failed call.
    fail(name, nics.error().message);
    return std::nullopt;
  }
  return std::move(*nics);
}

std::optional<std::vector<NicRecord>> BridgePackage::reserve_nic() { return nic_call("reserve_nic"); }

std::optional<std::vector<NicRecord>> BridgePackage::get_nic_list() { return nic_call("get_nic_list"); }

bool BridgePackage::disp_nic_list(const std::vector<NicRecord>& nics) {
  // Only the presence of a value counts, so a call that returned JSON null is a success.
  return call("disp_nic_list", disp_nic_list_request(nics)).has_value();
}

std::optional<std::size_t> BridgePackage::get_numa_entries() {
  const auto value = call("get_numa_entries", plain_request("get_numa_entries"));
  if (!value) return std::nullopt;
  auto count = count_from(*value);
  if (!count) {
    fail("get_numa_entries", count.error().message);
    return std::nullopt;
  }
  return *count;
}

bool BridgePackage::save_config(const SaveConfigRequest& request, const std::string& file_name) {
  return call("save_config", save_config_request(request, file_name)).has_value();
}

}  // namespace zelvo::kernelbypass
