#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "IncomingStore.h"
#include "RelaySettings.h"

namespace tolmar::relay {

class StoreScp;

// Our own store service, the destination of C-MOVE: it listens on the
// installation's store port under our AE title from the first C-MOVE until the
// server ends, files every image it receives through the incoming store, and
// hands each to the retrievals waiting for images.
class MoveStoreService {
 public:
  MoveStoreService(const RelaySettings& settings, IncomingStore& store);
  ~MoveStoreService();
  MoveStoreService(const MoveStoreService&) = delete;
  MoveStoreService& operator=(const MoveStoreService&) = delete;

  // Opens the port on first use; false with `error` when it cannot be opened.
  bool EnsureRunning(QString& error);
  void Stop();

  struct Collector {
    std::vector<ReceivedFile> files;
  };
  // Every image received from now on is also given to the collector.
  std::shared_ptr<Collector> StartCollecting();
  std::vector<ReceivedFile> StopCollecting(const std::shared_ptr<Collector>& collector);
  // Why received images could not be filed, newest last.
  QStringList Problems() const;

  // Called by the store service's thread.
  void Arrived(const ReceivedFile& file);
  void Failed(const QString& problem);
  bool Stopping() const { return m_stopping; }

 private:
  const RelaySettings& m_settings;
  IncomingStore& m_store;
  std::unique_ptr<StoreScp> m_scp;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_lock;
  bool m_running = false;
  std::vector<std::shared_ptr<Collector>> m_collectors;
  QStringList m_problems;
};

}  // namespace tolmar::relay
