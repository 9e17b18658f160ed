#include "background.h"

#include <glib.h>

namespace zelvor::gtk {
namespace {

struct Delivery {
  bridge::Reply reply;
  Result<bridge::Json> result;
};

gboolean deliver(gpointer data) {
  std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  delivery->reply(std::move(delivery->result));
  return G_SOURCE_REMOVE;
}

}  // namespace

void BackgroundRunner::run(std::function<Result<bridge::Json>()> work, bridge::Reply reply) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back([work = std::move(work), reply = std::move(reply)]() mutable {
    auto* delivery = new Delivery{std::move(reply), work()};
    g_idle_add(deliver, delivery);
  });
}

BackgroundRunner::~BackgroundRunner() {
  std::lock_guard lock(mutex_);
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace zelvor::gtk
