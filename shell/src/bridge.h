// The page bridge: parses a page's call, checks the caller and the
// permission table, and dispatches to a registered operation. Every call is
// answered: with a value, or with an error text.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.h"

namespace zelvor::bridge {

using Json = nlohmann::json;

struct Call {
  std::string op;
  Json args = Json::object();
};

// The window whose page calls, and the origin of the document in it.
struct Caller {
  std::string window;
  std::string origin;
};

// A request is a JSON object {"op": "<name>", "args": {...}}.
Result<Call> parse(std::string_view request);

// True when the permission table grants `op` to pages of the window `main`.
bool permitted(std::string_view op);

// "scheme://host[:port]" of an absolute address; "" when it has none.
std::string originOf(std::string_view uri);

using Reply = std::function<void(Result<Json>)>;
using Operation = std::function<void(const Json& args, Reply reply)>;

class Dispatcher {
 public:
  explicit Dispatcher(std::string trustedOrigin) : trustedOrigin_(std::move(trustedOrigin)) {}

  // Registers the implementation of a permitted operation.
  void add(std::string op, Operation operation);

  // Checks caller, request and permission, then runs the operation; `reply`
  // is called exactly once, now or later.
  void handle(const Caller& caller, std::string_view request, Reply reply) const;

 private:
  std::string trustedOrigin_;
  std::map<std::string, Operation, std::less<>> operations_;
};

// Application-information operations: app.version, app.name, app.identifier,
// app.shellVersion.
void addAppInfo(Dispatcher& dispatcher);

}  // namespace zelvor::bridge
