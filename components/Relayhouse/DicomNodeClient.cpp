/*
 * Speaks DICOM to network nodes through DCMTK's DcmSCU, covering C-FIND queries in a FindSession,
 * retrieval, and C-STORE sending. Retrieval uses C-GET, where images come back on the same
 * association and GetScu files them through an IncomingStore, or C-MOVE, where the node pushes
 * images to a separate MoveStoreService listening under our AE title. Every association is set up
 * by Configure from the node and RelaySettings, opened by Connect, and ended by Close with a
 * release after an orderly exchange or an abort after a broken one. Failures fill a RelayFailure
 * with a result code and a message naming the node as AE@host:port.
 */
#include "DicomNodeClient.h"

#include <QFile>
#include <map>
#include <mutex>
#include <set>

#include "MoveStoreService.h"
#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmjpeg/djdecode.h"
#include "dcmtk/dcmnet/diutil.h"
#include "dcmtk/dcmnet/scu.h"

namespace tolmar::relay {
namespace {

constexpr Uint32 kMaxPdu = ASC_MAXIMUMPDUSIZE;

// Decoders for sending a JPEG file to a node that takes native pixels only.
void RegisterDecoders() {
  // call_once registers the JPEG decoders a single time per process. Concurrent senders do not
  // register twice, and DcmSCU's dataset conversion can then decompress a JPEG file when only a
  // native context was accepted.
  static std::once_flag once;
  std::call_once(once, [] { DJDecoderRegistration::registerCodecs(); });
}

// One timeout in seconds governs the TCP connect, ACSE and DIMSE alike. Nonblocking DIMSE makes a
// silent node end with DIMSE_NODATAAVAILABLE instead of hanging, and Explain reports that as a
// timeout.
void Configure(DcmSCU& scu, const ArchiveDevice& node, const RelaySettings& settings) {
  scu.setAETitle(settings.aeTitle.toStdString().c_str());
  scu.setPeerAETitle(node.aeTitle.toStdString().c_str());
  scu.setPeerHostName(node.host.toStdString().c_str());
  scu.setPeerPort(static_cast<Uint16>(node.port));
  scu.setMaxReceivePDULength(kMaxPdu);
  scu.setACSETimeout(static_cast<Uint32>(settings.timeoutSeconds));
  scu.setDIMSETimeout(static_cast<Uint32>(settings.timeoutSeconds));
  scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
  scu.setConnectionTimeout(settings.timeoutSeconds);
  scu.setVerbosePCMode(OFFalse);
  scu.setProgressNotificationMode(OFFalse);
}

// For example, a node ARCH at server:104 that stays silent for 30 seconds gives "ARCH@server:104
// did not answer within 30 seconds while storing an image". Other conditions append DCMTK's own
// text.
QString Explain(const ArchiveDevice& node, const RelaySettings& settings,
                const OFCondition& condition, const char* during) {
  if (condition == DIMSE_NODATAAVAILABLE) {
    return QStringLiteral("%1 did not answer within %2 seconds while %3")
        .arg(NodeName(node))
        .arg(settings.timeoutSeconds)
        .arg(QLatin1String(during));
  }
  return QStringLiteral("%1 while %2: %3")
      .arg(NodeName(node), QLatin1String(during), QString::fromLatin1(condition.text()));
}

// Both network start-up and association negotiation report kNetworkError. A negotiation in which
// the node accepts no context also fails here, and StoreOnNode recognises that case by its text.
bool Connect(DcmSCU& scu, const ArchiveDevice& node, const RelaySettings& settings,
             RelayFailure& failure) {
  OFCondition condition = scu.initNetwork();
  if (condition.bad())
    return failure.Set(RelayResult::kNetworkError,
                       Explain(node, settings, condition, "starting the network"));
  condition = scu.negotiateAssociation();
  if (condition.bad()) {
    return failure.Set(RelayResult::kNetworkError,
                       Explain(node, settings, condition, "opening an association"));
  }
  return true;
}

// A node that broke the rules or the connection gets no polite release.
void Close(DcmSCU& scu, bool clean) {
  // Does nothing on an association that is already gone, so the destructor or a second Close after
  // an abort adds nothing.
  if (!scu.isConnected()) return;
  if (clean) {
    scu.releaseAssociation();
  } else {
    scu.abortAssociation();
  }
}

QString StatusText(Uint16 status) {
  // Formats the status as four lowercase hex digits, for example 0xb000.
  return QStringLiteral("0x%1").arg(status, 4, 16, QLatin1Char('0'));
}

OFList<OFString> Syntaxes(const std::vector<std::string>& uids) {
  OFList<OFString> list;
  for (const auto& uid : uids) list.push_back(uid.c_str());
  return list;
}

void PutKey(DcmDataset& keys, const DcmTagKey& tag, const QString& value) {
  keys.putAndInsertString(tag, value.toUtf8().constData());
}

// Builds study-root keys: the study UID always, the series UID for series and image targets, and
// the SOP instance UID for image targets only.
DcmDataset RetrieveKeys(const RetrieveTarget& target) {
  DcmDataset keys;
  PutKey(keys, DCM_QueryRetrieveLevel, LevelName(target.level));
  PutKey(keys, DCM_StudyInstanceUID, target.studyUid);
  if (target.level == ObjectLevel::Series || target.level == ObjectLevel::Image) {
    PutKey(keys, DCM_SeriesInstanceUID, target.seriesUid);
  }
  if (target.level == ObjectLevel::Image) PutKey(keys, DCM_SOPInstanceUID, target.sopUid);
  return keys;
}

// Checks the last response of a C-GET or C-MOVE and its sub-operation counts.
bool CheckRetrieveResponses(OFList<RetrieveResponse*>& responses, const ArchiveDevice& node,
                            RelayFailure& failure) {
  // Only the final response is judged, since it carries the sub-operation totals. Anything other
  // than plain success, or any failed sub-operation, fails the retrieval. For example, a final
  // warning with 10 completed and 2 failed gives "… 10 images retrieved, 2 failed". The "refused"
  // note is added only when the status is neither success nor a warning.
  if (responses.empty())
    return failure.Set(RelayResult::kNetworkError,
                       NodeName(node) + QStringLiteral(" sent no answer"));
  const RetrieveResponse* last = responses.back();
  const bool success = last->m_status == STATUS_Success;
  const bool warning = (last->m_status & 0xF000) == 0xB000;
  if (!success || last->m_numberOfFailedSubops > 0) {
    return failure.Set(
        RelayResult::kFailed,
        QStringLiteral("%1 answered %2: %3 images retrieved, %4 failed%5")
            .arg(NodeName(node), StatusText(last->m_status))
            .arg(last->m_numberOfCompletedSubops + last->m_numberOfWarningSubops)
            .arg(last->m_numberOfFailedSubops)
            .arg(warning || success ? QString() : QStringLiteral(" (the retrieval was refused)")));
  }
  return true;
}

// The caller owns the responses DCMTK appends, so every path that sends a request frees them here.
void FreeResponses(OFList<RetrieveResponse*>& responses) {
  for (RetrieveResponse* response : responses) delete response;
  responses.clear();
}

// A C-GET session receives the images on its own association; each is written
// under a temporary name and renamed into place once complete.
class GetScu : public DcmSCU {
 public:
  GetScu(IncomingStore& store, std::vector<ReceivedFile>& received)
      : m_store(store), m_received(received) {}
  QStringList problems;

 protected:
  // Replaces DCMTK's proposed file name with a fresh temporary path from the store. A failed write
  // deletes its partial file. A failed commit is kept in `problems` and returned as an error
  // condition, so that image is not added to `m_received`.
  OFCondition handleSTORERequestFile(T_ASC_PresentationContextID* presID,
                                     const OFString& /*filename*/,
                                     T_DIMSE_C_StoreRQ* request) override {
    const QString temporary = m_store.NewTemporaryPath();
    OFCondition condition =
        DcmSCU::handleSTORERequestFile(presID, temporary.toStdString().c_str(), request);
    if (condition.bad()) {
      QFile::remove(temporary);
      return condition;
    }
    ReceivedFile file;
    QString error;
    if (!m_store.Commit(temporary, file, error)) {
      problems << error;
      return makeOFCondition(OFM_dcmnet, 1701, OF_error, "the received image cannot be filed");
    }
    m_received.push_back(file);
    return EC_Normal;
  }

 private:
  IncomingStore& m_store;
  std::vector<ReceivedFile>& m_received;
};

bool GetFromNode(const ArchiveDevice& node, const RelaySettings& settings,
                 const std::vector<RetrieveTarget>& targets, IncomingStore& store,
                 std::vector<ReceivedFile>& received, RelayFailure& failure) {
  GetScu scu(store, received);
  Configure(scu, node, settings);
  // Bit-preserving mode writes each incoming dataset straight to the file chosen above, in the
  // transfer syntax it arrived in.
  scu.setStorageMode(DCMSCU_STORAGE_BIT_PRESERVING);
  scu.setStorageDir(store.Folder().toStdString().c_str());
  const OFList<OFString> commands =
      Syntaxes({UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax});
  scu.addPresentationContext(UID_GETStudyRootQueryRetrieveInformationModel, commands);
  // C-GET returns images on this same association, so every storage SOP class is proposed in the
  // SCP role with the syntaxes we accept for received images.
  const OFList<OFString> images = Syntaxes(ReceivedTransferSyntaxes());
  for (int i = 0; i < numberOfDcmLongSCUStorageSOPClassUIDs; ++i) {
    scu.addPresentationContext(dcmLongSCUStorageSOPClassUIDs[i], images, ASC_SC_ROLE_SCP);
  }
  if (!Connect(scu, node, settings, failure)) return false;
  const T_ASC_PresentationContextID context =
      scu.findPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, "");
  // A node that rejects the GET context is released cleanly, and the message points the user to
  // the MOVE setting.
  if (context == 0) {
    Close(scu, true);
    return failure.Set(RelayResult::kRefused,
                       NodeName(node) + QStringLiteral(" does not serve C-GET; set its "
                                                       "\"Retrieve\" parameter to MOVE"));
  }
  // Sends one C-GET per target over a single association and stops at the first failure. A
  // transport error aborts the association. A refused or partly failed retrieval releases it and
  // appends the first filing problem.
  for (const RetrieveTarget& target : targets) {
    DcmDataset keys = RetrieveKeys(target);
    OFList<RetrieveResponse*> responses;
    const OFCondition condition = scu.sendCGETRequest(context, &keys, &responses);
    if (condition.bad()) {
      FreeResponses(responses);
      Close(scu, false);
      return failure.Set(RelayResult::kNetworkError,
                         Explain(node, settings, condition, "retrieving images"));
    }
    const bool ok = CheckRetrieveResponses(responses, node, failure);
    FreeResponses(responses);
    if (!ok) {
      if (!scu.problems.isEmpty()) failure.text += QStringLiteral("; ") + scu.problems.front();
      Close(scu, true);
      return false;
    }
  }
  Close(scu, true);
  return true;
}

bool MoveFromNode(const ArchiveDevice& node, const RelaySettings& settings,
                  const std::vector<RetrieveTarget>& targets, MoveStoreService& service,
                  std::vector<ReceivedFile>& received, RelayFailure& failure) {
  QString error;
  // The store service must be running and collecting before the request goes out, because the node
  // delivers the images over its own association to our AE title.
  if (!service.EnsureRunning(error)) return failure.Set(RelayResult::kFailed, error);
  const auto collector = service.StartCollecting();
  DcmSCU scu;
  Configure(scu, node, settings);
  const OFList<OFString> commands =
      Syntaxes({UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax});
  scu.addPresentationContext(UID_MOVEStudyRootQueryRetrieveInformationModel, commands);
  bool ok = Connect(scu, node, settings, failure);
  // The context is looked up only after a successful Connect. When Connect fails, `ok` is already
  // false, so the loop is skipped and Close does nothing.
  const T_ASC_PresentationContextID context =
      ok ? scu.findPresentationContextID(UID_MOVEStudyRootQueryRetrieveInformationModel, "") : 0;
  if (ok && context == 0) {
    ok = failure.Set(RelayResult::kRefused,
                     NodeName(node) + QStringLiteral(" does not serve C-MOVE"));
  }
  // Targets are moved one by one until the first failure, and each response list is freed whether
  // or not the request succeeded.
  for (size_t i = 0; ok && i < targets.size(); ++i) {
    DcmDataset keys = RetrieveKeys(targets[i]);
    OFList<RetrieveResponse*> responses;
    const OFCondition condition =
        scu.sendMOVERequest(context, settings.aeTitle.toStdString().c_str(), &keys, &responses);
    if (condition.bad()) {
      ok = failure.Set(RelayResult::kNetworkError,
                       Explain(node, settings, condition, "moving images to us"));
    } else {
      ok = CheckRetrieveResponses(responses, node, failure);
    }
    FreeResponses(responses);
  }
  Close(scu, ok);
  // Collection is stopped on every path, so images that arrived before a failure are still handed
  // back in `received`.
  received = service.StopCollecting(collector);
  if (!ok) {
    const QStringList problems = service.Problems();
    if (!problems.isEmpty()) failure.text += QStringLiteral("; ") + problems.back();
  }
  return ok;
}

}  // namespace

// These are the transfer syntaxes offered for incoming images: lossless JPEG, the three native
// encodings, and baseline and extended JPEG.
std::vector<std::string> ReceivedTransferSyntaxes() {
  return {UID_JPEGProcess14SV1TransferSyntax,     UID_JPEGProcess14TransferSyntax,
          UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax,
          UID_BigEndianExplicitTransferSyntax,    UID_JPEGProcess1TransferSyntax,
          UID_JPEGProcess2_4TransferSyntax};
}

QString NodeName(const ArchiveDevice& node) {
  return QStringLiteral("%1@%2:%3").arg(node.aeTitle, node.host).arg(node.port);
}

// The DcmSCU lives on the heap for the session's whole life, so one association serves every Find
// until the destructor closes it.
FindSession::FindSession(const ArchiveDevice& node, const RelaySettings& settings)
    : m_node(node), m_settings(settings), m_scu(std::make_unique<DcmSCU>()) {}

FindSession::~FindSession() { Close(*m_scu, true); }

// Open must succeed before Find is called, because Find uses the context id chosen here.
bool FindSession::Open(RelayFailure& failure) {
  Configure(*m_scu, m_node, m_settings);
  m_scu->addPresentationContext(
      UID_FINDStudyRootQueryRetrieveInformationModel,
      Syntaxes({UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}));
  if (!Connect(*m_scu, m_node, m_settings, failure)) return false;
  m_context = m_scu->findPresentationContextID(UID_FINDStudyRootQueryRetrieveInformationModel, "");
  if (m_context == 0) {
    Close(*m_scu, true);
    return failure.Set(
        RelayResult::kRefused,
        NodeName(m_node) + QStringLiteral(" does not answer study queries (C-FIND)"));
  }
  return true;
}

// Pending responses hand their datasets to `matches`. Clearing the response's pointer transfers
// ownership, so deleting the responses afterwards leaves the matches intact. The query counts as
// failed unless the final status is success, and matches gathered before that are still returned.
bool FindSession::Find(DcmDataset& keys, std::vector<std::unique_ptr<DcmDataset>>& matches,
                       RelayFailure& failure) {
  OFList<QRResponse*> responses;
  const OFCondition condition = m_scu->sendFINDRequest(m_context, &keys, &responses);
  bool ok = true;
  if (condition.bad()) {
    ok =
        failure.Set(RelayResult::kNetworkError, Explain(m_node, m_settings, condition, "querying"));
    // After a transport error the association is aborted, so the session is not reused as if the
    // connection still stood.
    Close(*m_scu, false);
  } else if (responses.empty()) {
    ok = failure.Set(RelayResult::kNetworkError,
                     NodeName(m_node) + QStringLiteral(" sent no answer to a query"));
  } else {
    for (QRResponse* response : responses) {
      const Uint16 status = response->m_status;
      if ((status == STATUS_FIND_Pending_MatchesAreContinuing ||
           status == STATUS_FIND_Pending_WarningUnsupportedOptionalKeys) &&
          response->m_dataset) {
        matches.emplace_back(response->m_dataset);
        response->m_dataset = nullptr;
      }
    }
    const Uint16 last = responses.back()->m_status;
    if (last != STATUS_Success) {
      ok = failure.Set(RelayResult::kFailed, QStringLiteral("%1 answered the query with status %2")
                                                 .arg(NodeName(m_node), StatusText(last)));
    }
  }
  for (QRResponse* response : responses) delete response;
  return ok;
}

// The store is prepared on both paths, and the node's useMove flag chooses C-MOVE over C-GET.
// C-MOVE needs a store service, since images then arrive on a separate association.
bool RetrieveFromNode(const ArchiveDevice& node, const RelaySettings& settings,
                      const std::vector<RetrieveTarget>& targets, IncomingStore& store,
                      MoveStoreService* moveService, std::vector<ReceivedFile>& received,
                      RelayFailure& failure) {
  QString error;
  if (!store.Prepare(error)) return failure.Set(RelayResult::kFailed, error);
  if (node.useMove) {
    if (!moveService)
      return failure.Set(RelayResult::kFailed, QStringLiteral("no store service for C-MOVE"));
    return MoveFromNode(node, settings, targets, *moveService, received, failure);
  }
  return GetFromNode(node, settings, targets, store, received, failure);
}

// Splits the files into consecutive batches, each sent on its own association with at most
// kMaxContexts contexts. A file whose syntax is not native gets one context for its (class,
// syntax) pair, and each class gets one native fallback context offering explicit and implicit
// little endian. For example, CT files in lossless JPEG plus MR files in explicit little endian
// need three contexts: CT/JPEG, CT native and MR native.
bool StoreOnNode(const ArchiveDevice& node, const RelaySettings& settings,
                 const std::vector<OutgoingFile>& files, size_t& stored, RelayFailure& failure) {
  RegisterDecoders();
  stored = 0;
  // The presentation contexts one association can carry; more kinds of objects than
  // that go over further associations.
  constexpr size_t kMaxContexts = 120;
  const std::set<std::string> native = {UID_LittleEndianExplicitTransferSyntax,
                                        UID_LittleEndianImplicitTransferSyntax,
                                        UID_BigEndianExplicitTransferSyntax};
  size_t next = 0;
  QStringList problems;
  while (next < files.size()) {
    DcmSCU scu;
    Configure(scu, node, settings);
    scu.setDatasetConversionMode(OFTrue);
    std::set<std::pair<std::string, std::string>>
        proposed;  // (SOP class, syntax) with its own context
    std::set<std::string> nativeProposed;
    size_t contexts = 0;
    size_t end = next;
    for (; end < files.size(); ++end) {
      const std::string sopClass = files[end].sopClassUid.toStdString();
      const std::string syntax = files[end].transferSyntax.toStdString();
      const bool own = !native.count(syntax) && !proposed.count({sopClass, syntax});
      const bool fallback = !nativeProposed.count(sopClass);
      const size_t needed = (own ? 1 : 0) + (fallback ? 1 : 0);
      // The first file that would push past the limit begins the next batch. A batch always takes
      // at least its first file, because it starts from zero contexts.
      if (contexts + needed > kMaxContexts) break;
      if (own) {
        scu.addPresentationContext(sopClass.c_str(), Syntaxes({syntax}));
        proposed.insert({sopClass, syntax});
      }
      if (fallback) {
        scu.addPresentationContext(sopClass.c_str(),
                                   Syntaxes({UID_LittleEndianExplicitTransferSyntax,
                                             UID_LittleEndianImplicitTransferSyntax}));
        nativeProposed.insert(sopClass);
      }
      contexts += needed;
    }
    if (!Connect(scu, node, settings, failure)) {
      // Recognises DCMTK's message for an association in which the node accepted no context, and
      // reports the files of this batch as left over. For example, 120 stored with a batch of 80
      // gives "120 of 300 images stored; … none of the other 80".
      if (failure.text.contains(QStringLiteral("No acceptable Presentation Contexts"),
                                Qt::CaseInsensitive)) {
        failure.Set(
            RelayResult::kRefused,
            QStringLiteral(
                "%1 of %2 images stored; %3 takes none of the other %4: neither in their own "
                "transfer syntax nor as native pixels")
                .arg(stored)
                .arg(files.size())
                .arg(NodeName(node))
                .arg(end - next));
      }
      return false;
    }
    for (; next < end; ++next) {
      const OutgoingFile& file = files[next];
      const std::string sopClass = file.sopClassUid.toStdString();
      // The context in the file's own syntax is tried first, then explicit and then implicit
      // little endian. Conversion mode lets DcmSCU decode the file for a native context.
      T_ASC_PresentationContextID context = scu.findPresentationContextID(
          sopClass.c_str(), file.transferSyntax.toStdString().c_str());
      for (const char* syntax :
           {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}) {
        if (context == 0) context = scu.findPresentationContextID(sopClass.c_str(), syntax);
      }
      if (context == 0) {
        problems << QStringLiteral(
                        "%1 takes %2 objects in no transfer syntax we offered (%3 or native)")
                        .arg(NodeName(node), QString::fromStdString(sopClass), file.transferSyntax);
        continue;
      }
      Uint16 status = 0;
      const OFCondition condition = scu.sendSTORERequest(
          context, OFFilename(file.path.toStdString().c_str()), nullptr, status);
      if (condition.bad()) {
        // A dropped connection or a timeout ends the whole send with the count so far, because
        // later files would fail the same way. Other transport errors skip only the current file.
        const bool lost = !scu.isConnected() || condition == DIMSE_NODATAAVAILABLE;
        problems << Explain(node, settings, condition, "storing an image");
        if (lost) {
          Close(scu, false);
          failure.Set(RelayResult::kNetworkError, QStringLiteral("%1 of %2 images stored; %3")
                                                      .arg(stored)
                                                      .arg(files.size())
                                                      .arg(problems.back()));
          return false;
        }
        continue;
      }
      // Warnings (0xB...) store the object; failures do not.
      if (status == STATUS_Success || (status & 0xF000) == 0xB000) {
        ++stored;
      } else {
        problems << QStringLiteral("%1 refused %2 with status %3")
                        .arg(NodeName(node), file.sopInstanceUid, StatusText(status));
      }
    }
    Close(scu, true);
  }
  // Files that got no context or were refused are reported only here, at the end, with the first
  // problem named. Every batch has been attempted by this point.
  if (!problems.isEmpty()) {
    return failure.Set(RelayResult::kFailed, QStringLiteral("%1 of %2 images stored; %3")
                                                 .arg(stored)
                                                 .arg(files.size())
                                                 .arg(problems.front()));
  }
  return true;
}

}  // namespace tolmar::relay
