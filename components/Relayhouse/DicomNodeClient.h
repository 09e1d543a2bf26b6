#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "ArchiveDevice.h"
#include "IncomingStore.h"
#include "ObjectReferences.h"
#include "RelayResult.h"
#include "RelaySettings.h"

class DcmDataset;
class DcmSCU;

namespace tolmar::relay {

class MoveStoreService;

// Associations with one DICOM node through DCMTK's network library. Every step
// (connecting, negotiating, every message) is bounded by the installation's
// DICOM timeout, so a node that refuses, aborts or never answers ends the step
// with a failure instead of holding the command.

// Transfer syntaxes we take when a node sends images: lossless JPEG first (a
// peer offers it only for data it holds that way), then native, lossy JPEG only
// when nothing else is offered. All of them are read by the suite.
std::vector<std::string> ReceivedTransferSyntaxes();

// One association for a series of C-FIND requests (study root).
class FindSession {
 public:
  FindSession(const ArchiveDevice& node, const RelaySettings& settings);
  ~FindSession();
  FindSession(const FindSession&) = delete;
  FindSession& operator=(const FindSession&) = delete;

  bool Open(RelayFailure& failure);
  // `keys` holds the query level and the matching and return keys; every match is
  // appended to `matches`.
  bool Find(DcmDataset& keys, std::vector<std::unique_ptr<DcmDataset>>& matches,
            RelayFailure& failure);

 private:
  const ArchiveDevice& m_node;
  const RelaySettings& m_settings;
  std::unique_ptr<DcmSCU> m_scu;
  unsigned char m_context = 0;
};

// Retrieves the targets into the store: C-GET on one association, or C-MOVE to
// our own store service when the node is set to C-MOVE. `received` lists every
// file that arrived complete, also when the retrieval fails part-way.
bool RetrieveFromNode(const ArchiveDevice& node, const RelaySettings& settings,
                      const std::vector<RetrieveTarget>& targets, IncomingStore& store,
                      MoveStoreService* moveService, std::vector<ReceivedFile>& received,
                      RelayFailure& failure);

// One file to send, as it is on disk (already in standard form).
struct OutgoingFile {
  QString path;
  QString sopClassUid;
  QString sopInstanceUid;
  QString transferSyntax;
};

// C-STORE of every file. A file goes in its own transfer syntax when the node
// accepts it, otherwise decoded to native pixels when the node takes those; a
// file the node takes in no form fails. `stored` counts the files stored.
bool StoreOnNode(const ArchiveDevice& node, const RelaySettings& settings,
                 const std::vector<OutgoingFile>& files, size_t& stored, RelayFailure& failure);

// "ORTHANC@127.0.0.1:4242".
QString NodeName(const ArchiveDevice& node);

}  // namespace tolmar::relay
