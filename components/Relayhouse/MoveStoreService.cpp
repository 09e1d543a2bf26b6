/*
 * Runs a DCMTK store SCP on its own thread as the C-MOVE destination. EnsureRunning configures it,
 * opens the port once and starts the accept loop. StoreScp receives each C-STORE into an
 * IncomingStore temporary file, commits it and reports through Arrived or Failed. Stop raises the
 * flag the SCP polls and joins the thread. Retrievals register a Collector between StartCollecting
 * and StopCollecting to get every file that arrives meanwhile, and m_lock guards the shared state.
 */
#include "MoveStoreService.h"

#include <QFile>
#include <algorithm>

#include "DicomNodeClient.h"
#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmnet/scp.h"

namespace tolmar::relay {

// Accepts every storage SOP class in the syntaxes the suite reads; each image is
// received straight into a temporary file and renamed into place when complete.
class StoreScp : public DcmSCP {
 public:
  StoreScp(MoveStoreService& service, IncomingStore& store) : m_service(service), m_store(store) {}

 protected:
  OFCondition handleIncomingCommand(T_DIMSE_Message* message,
                                    const DcmPresentationContextInfo& context) override {
    // Other commands, such as C-ECHO on the verification context, get DCMTK's default handling.
    if (message->CommandField != DIMSE_C_STORE_RQ)
      return DcmSCP::handleIncomingCommand(message, context);
    T_DIMSE_C_StoreRQ& request = message->msg.CStoreRQ;
    const QString temporary = m_store.NewTemporaryPath();
    OFCondition condition = receiveSTORERequest(request, context.presentationContextID,
                                                OFString(temporary.toStdString().c_str()));
    // A broken transfer sends no response: the partial file is dropped and the bad condition is
    // passed back to DCMTK.
    if (condition.bad()) {
      QFile::remove(temporary);
      m_service.Failed(QStringLiteral("an image sent to us broke off: %1")
                           .arg(QString::fromLatin1(condition.text())));
      return condition;
    }
    ReceivedFile file;
    QString error;
    Uint16 status = STATUS_Success;
    if (m_store.Commit(temporary, file, error)) {
      m_service.Arrived(file);
    } else {
      m_service.Failed(error);
      // A file that arrived whole but cannot be filed is answered with a refusal status, so the
      // sender counts the image as not stored.
      status = STATUS_STORE_Refused_OutOfResources;
    }
    return sendSTOREResponse(context.presentationContextID, request, status);
  }

  // DCMTK asks these after each connection timeout and each association; with the one-second
  // timeout set in EnsureRunning, the accept loop ends about a second after Stop.
  OFBool stopAfterConnectionTimeout() override { return m_service.Stopping(); }
  OFBool stopAfterCurrentAssociation() override { return m_service.Stopping(); }

 private:
  MoveStoreService& m_service;
  IncomingStore& m_store;
};

MoveStoreService::MoveStoreService(const RelaySettings& settings, IncomingStore& store)
    : m_settings(settings), m_store(store) {}

MoveStoreService::~MoveStoreService() { Stop(); }

bool MoveStoreService::EnsureRunning(QString& error) {
  std::lock_guard lock(m_lock);
  // A second call while running does nothing. After a failed open, m_scp is reset so a later call
  // tries again.
  if (m_running) return true;
  m_scp = std::make_unique<StoreScp>(*this, m_store);
  m_scp->setPort(static_cast<Uint16>(m_settings.storePort));
  m_scp->setAETitle(m_settings.aeTitle.toStdString().c_str());
  m_scp->setMaxReceivePDULength(ASC_MAXIMUMPDUSIZE);
  m_scp->setACSETimeout(static_cast<Uint32>(m_settings.timeoutSeconds));
  m_scp->setDIMSETimeout(static_cast<Uint32>(m_settings.timeoutSeconds));
  m_scp->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
  // The listener wakes every second to see whether the server is ending.
  m_scp->setConnectionBlockingMode(DUL_NOBLOCK);
  m_scp->setConnectionTimeout(1);
  m_scp->setHostLookupEnabled(OFFalse);
  m_scp->setVerbosePCMode(OFFalse);
  OFList<OFString> syntaxes;
  for (const auto& uid : ReceivedTransferSyntaxes()) syntaxes.push_back(uid.c_str());
  // Every storage SOP class and verification are offered with the same syntax list from
  // ReceivedTransferSyntaxes, kept in its order.
  for (int i = 0; i < numberOfDcmAllStorageSOPClassUIDs; ++i) {
    m_scp->addPresentationContext(dcmAllStorageSOPClassUIDs[i], syntaxes);
  }
  m_scp->addPresentationContext(UID_VerificationSOPClass, syntaxes);
  const OFCondition condition = m_scp->openListenPort();
  if (condition.bad()) {
    error = QStringLiteral("our store service cannot listen on port %1 for C-MOVE: %2")
                .arg(m_settings.storePort)
                .arg(QString::fromLatin1(condition.text()));
    m_scp.reset();
    return false;
  }
  // The flag is cleared before the thread starts, so a service stopped earlier and then started
  // again does not end at once.
  m_stopping = false;
  m_thread = std::thread([this] { m_scp->acceptAssociations(); });
  m_running = true;
  return true;
}

void MoveStoreService::Stop() {
  {
    std::lock_guard lock(m_lock);
    if (!m_running) return;
    m_stopping = true;
  }
  // The lock is released before joining because the SCP thread takes m_lock in Arrived and Failed.
  // Holding it here could block that thread while we wait for it to finish.
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard lock(m_lock);
  m_scp.reset();
  m_running = false;
}

std::shared_ptr<MoveStoreService::Collector> MoveStoreService::StartCollecting() {
  auto collector = std::make_shared<Collector>();
  std::lock_guard lock(m_lock);
  m_collectors.push_back(collector);
  return collector;
}

std::vector<ReceivedFile> MoveStoreService::StopCollecting(
    const std::shared_ptr<Collector>& collector) {
  std::lock_guard lock(m_lock);
  m_collectors.erase(std::remove(m_collectors.begin(), m_collectors.end(), collector),
                     m_collectors.end());
  // Once the collector is removed under the lock, Arrived no longer reaches it, so its files can
  // be moved out whole.
  return std::move(collector->files);
}

QStringList MoveStoreService::Problems() const {
  std::lock_guard lock(m_lock);
  return m_problems;
}

void MoveStoreService::Arrived(const ReceivedFile& file) {
  std::lock_guard lock(m_lock);
  for (const auto& collector : m_collectors) collector->files.push_back(file);
}

void MoveStoreService::Failed(const QString& problem) {
  std::lock_guard lock(m_lock);
  m_problems << problem;
  // Only the 20 newest problems are kept, and the oldest is dropped first.
  if (m_problems.size() > 20) m_problems.removeFirst();
}

}  // namespace tolmar::relay
