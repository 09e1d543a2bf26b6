/*
 * Builds the shared world that the relay tests run against, and removes it at the end. SetUp
 * creates a temporary root holding an SQLite database reached through an ODBC file and a
 * relay.ini. It passes both to the session bus's activation environment, so that a bus-started
 * Relayhouse server finds them. It then starts Orthanc and three storescp nodes as detached
 * processes, runs an in-process C-FIND node that can be made to hang, and registers a device row
 * for each peer. Orthanc is filled with the demo study and three query patients through storescu,
 * and the stored files are indexed by SOP instance UID. Started process ids go into a
 * signal-readable table, so a crash still kills them; TearDown stops everything in reverse.
 */
#include "RelayTestEnvironment.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <vector>

#include "../dicom/CompressionFixtures.h"
#include "ArchiveDevice.h"
#include "database/DatabaseSchema.h"
#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmnet/scp.h"
#include "dicom/DicomCodec.h"

namespace tolmar::relay::test {
namespace {

// Process ids are kept in sig_atomic_t slots so that the signal handler can read them; 0 marks a
// free slot. At most 16 processes are remembered.
constexpr int kMaxStarted = 16;
volatile sig_atomic_t g_started[kMaxStarted] = {};

// A test program ended by a signal still stops the servers it started.
void StopServersOnSignal(int signalNumber) {
  for (int i = 0; i < kMaxStarted; ++i) {
    if (g_started[i] > 0) kill(static_cast<pid_t>(g_started[i]), SIGKILL);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Takes the first free slot. When all 16 slots are in use, the pid is not recorded.
void Remember(qint64 pid) {
  for (int i = 0; i < kMaxStarted; ++i) {
    if (g_started[i] == 0) {
      g_started[i] = static_cast<sig_atomic_t>(pid);
      return;
    }
  }
}

// Clears every slot that holds this pid.
void Forget(qint64 pid) {
  for (int i = 0; i < kMaxStarted; ++i) {
    if (g_started[i] == pid) g_started[i] = 0;
  }
}

// True when a TCP connection to the port on loopback succeeds. StartProcess uses it to wait until
// a server listens.
bool PortAccepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

bool ProgramExists(const QString& program) {
  // A program counts as present when it exists as a path or is found on PATH.
  return QFile::exists(program) || !QStandardPaths::findExecutable(program).isEmpty();
}

bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // True only when every byte was written.
  return file.write(text) == text.size();
}

// A small image of a patient of the query tests.
bool WriteQueryPatient(const QString& path, int n, const char* name, const char* id,
                       const char* sex, const char* date, const char* modality) {
  tolmar::test::ImageSpec shape;
  shape.rows = 8;
  shape.columns = 8;
  auto ds =
      tolmar::test::MakeImage(shape, tolmar::test::CtLikePixels(shape, static_cast<unsigned>(n)));
  const std::string study = "1.2.840.1978.7.1.77." + std::to_string(n);
  tolmar::test::PutText(*ds, 0x0008, 0x0018, vr::UI, study + ".1.1");
  tolmar::test::PutText(*ds, 0x0008, 0x0020, vr::DA, date);
  tolmar::test::PutText(*ds, 0x0008, 0x0030, vr::TM, "101500");
  tolmar::test::PutText(*ds, 0x0008, 0x0050, vr::SH, "ACC" + std::to_string(n));
  tolmar::test::PutText(*ds, 0x0008, 0x0060, vr::CS, modality);
  tolmar::test::PutText(*ds, 0x0010, 0x0010, vr::PN, name);
  tolmar::test::PutText(*ds, 0x0010, 0x0020, vr::LO, id);
  tolmar::test::PutText(*ds, 0x0010, 0x0040, vr::CS, sex);
  tolmar::test::PutText(*ds, 0x0020, 0x000D, vr::UI, study);
  tolmar::test::PutText(*ds, 0x0020, 0x000E, vr::UI, study + ".1");
  tolmar::test::PutText(*ds, 0x0020, 0x0011, vr::IS, "1");
  tolmar::test::PutText(*ds, 0x0020, 0x0013, vr::IS, "1");
  return WriteDicomFile(path.toStdString(), FileLayout::PartTenExplicit, std::move(ds));
}

// A storescp association profile that accepts only MR Image Storage, in two native syntaxes. The
// MRONLY node uses it to refuse CT images.
const char* const kAssociationProfile =
    "[[TransferSyntaxes]]\n[Native]\nTransferSyntax1 = LocalEndianExplicit\nTransferSyntax2 = "
    "LittleEndianImplicit\n\n"
    "[[PresentationContexts]]\n[MrOnly]\nPresentationContext1 = MRImageStorage\\Native\n\n"
    "[[Profiles]]\n[Default]\nPresentationContexts = MrOnly\n";

}  // namespace

// Binding to port 0 lets the system choose a free loopback port, which getsockname then reads. The
// socket is closed before returning, and 0 is returned when either call fails.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// ---------------------------------------------------------------- silent node

class SilentNode::Scp : public DcmSCP {
 public:
  // The node keeps a reference to its SilentNode and updates its queries counter.
  explicit Scp(SilentNode& node) : m_node(node) {}
  std::atomic<bool> stop{false};

 protected:
  OFCondition handleIncomingCommand(T_DIMSE_Message* message,
                                    const DcmPresentationContextInfo& context) override {
    // Only C-FIND requests are handled here; every other command goes to DcmSCP's default
    // handling.
    if (message->CommandField != DIMSE_C_FIND_RQ)
      return DcmSCP::handleIncomingCommand(message, context);
    DcmDataset* query = nullptr;
    OFCondition condition =
        receiveFINDRequest(message->msg.CFindRQ, context.presentationContextID, query);
    // The query data set is read and discarded; the node never looks at what was asked.
    delete query;
    if (condition.bad()) return condition;
    // The counter is raised before the hang, so a test can see that the request arrived while the
    // response is still held back.
    ++m_node.queries;
    while (m_node.hang && !stop) QThread::msleep(20);
    // A single success response with no data set, which means zero matches.
    return sendFINDResponse(context.presentationContextID, message->msg.CFindRQ.MessageID,
                            message->msg.CFindRQ.AffectedSOPClassUID, nullptr, STATUS_Success);
  }
  // Both hooks return the stop flag, so acceptAssociations returns once the destructor sets it.
  OFBool stopAfterConnectionTimeout() override { return stop.load(); }
  OFBool stopAfterCurrentAssociation() override { return stop.load(); }

 private:
  SilentNode& m_node;
};

// Non-blocking accept with a 1 s connection timeout makes acceptAssociations return now and then
// to check stop. A single presentation context accepts study-root C-FIND in explicit or implicit
// little endian.
SilentNode::SilentNode(int port) : m_scp(std::make_unique<Scp>(*this)) {
  m_scp->setPort(static_cast<Uint16>(port));
  m_scp->setAETitle("SILENT");
  m_scp->setConnectionBlockingMode(DUL_NOBLOCK);
  m_scp->setConnectionTimeout(1);
  m_scp->setACSETimeout(30);
  m_scp->setDIMSETimeout(30);
  m_scp->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
  OFList<OFString> syntaxes;
  syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
  syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
  m_scp->addPresentationContext(UID_FINDStudyRootQueryRetrieveInformationModel, syntaxes);
  // The accepting thread starts only if the port opened; otherwise the node never answers.
  if (m_scp->openListenPort().good()) {
    m_thread = std::thread([this] { m_scp->acceptAssociations(); });
  }
}

SilentNode::~SilentNode() {
  // Setting stop also ends a hang in progress, so the join cannot wait on a held response.
  m_scp->stop = true;
  if (m_thread.joinable()) m_thread.join();
}

// ---------------------------------------------------------------- environment

RelayTestEnvironment& RelayTestEnvironment::Instance() {
  // A function-local static, created on first use and shared by all tests.
  static RelayTestEnvironment environment;
  return environment;
}

bool RelayTestEnvironment::StartProcess(const QString& name, const QString& program,
                                        const QStringList& arguments, int port) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(m_root);
  // Standard output goes to <name>.log and standard error is appended to the same file.
  process.setStandardOutputFile(m_root + QStringLiteral("/") + name + QStringLiteral(".log"));
  process.setStandardErrorFile(m_root + QStringLiteral("/") + name + QStringLiteral(".log"),
                               QIODevice::Append);
  qint64 pid = 0;
  if (!process.startDetached(&pid) || pid <= 0) {
    m_problem = QStringLiteral("%1 could not be started").arg(program);
    return false;
  }
  // The pid is kept both for TearDown and in the table that the signal handler reads.
  m_processes[name] = pid;
  Remember(pid);
  QDeadlineTimer deadline(30000);
  // Polls every 50 ms for up to 30 s until the port accepts. The loop gives up early when
  // kill(pid, 0) shows the process has ended.
  while (!PortAccepts(port)) {
    if (deadline.hasExpired() || kill(static_cast<pid_t>(pid), 0) != 0) {
      QFile log(m_root + QStringLiteral("/") + name + QStringLiteral(".log"));
      log.open(QIODevice::ReadOnly);
      // The failure text ends with the last 600 bytes of the process's log.
      m_problem = QStringLiteral("%1 did not listen on port %2: %3")
                      .arg(name)
                      .arg(port)
                      .arg(QString::fromUtf8(log.readAll().right(600)));
      return false;
    }
    QThread::msleep(50);
  }
  return true;
}

bool RelayTestEnvironment::AddDevice(const QString& name, const QStringList& options) {
  db::DbConnection db;
  if (!db.Open(Connect())) {
    m_problem = db.LastError();
    return false;
  }
  ArchiveDevice device;
  device.name = name;
  QString error;
  // For "dicom", options[1] is parsed as AE@host:port, and "move" in options[2] sets useMove.
  // Every other first option is taken as a folder device: options[1] is the folder and options[2]
  // the type, which is 0 when absent. The folder is created.
  if (options.value(0) == QStringLiteral("dicom")) {
    if (!DeviceDirectory::ParseNode(options.value(1), device, error)) {
      m_problem = error;
      return false;
    }
    device.useMove = options.value(2) == QStringLiteral("move");
  } else {
    device.kind = ArchiveDevice::Kind::Folder;
    device.folder = options.value(1);
    device.type = options.value(2).toInt();
    QDir().mkpath(device.folder);
  }
  int32_t id = 0;
  if (!DeviceDirectory(db).Add(device, id, error)) {
    m_problem = error;
    return false;
  }
  return true;
}

bool RelayTestEnvironment::WriteConfig(int timeoutSeconds) {
  // The ini file uses CRLF line ends. The DICOM timeout in seconds is what the silent-node tests
  // wait against.
  return WriteText(
      m_root + QStringLiteral("/relay.ini"),
      QStringLiteral("[Trelmnd4.0]\r\nAE TITLE=TOLMAR\r\nSTORE PORT=%1\r\nIMAGE FOLDER=%2\r\n"
                     "DICOM TIMEOUT=%3\r\nRELAY STATION=test-station\r\n")
          .arg(m_storePort)
          .arg(ImageFolder())
          .arg(timeoutSeconds)
          .toUtf8());
}

qint64 RelayTestEnvironment::ServerPid() const {
  // Asks the bus for the process id of the Relayhouse service name; 0 when no server holds the
  // name.
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
      QStringLiteral("TolmarPacs.Relayhouse"));
  return pid.isValid() ? pid.value() : 0;
}

bool RelayTestEnvironment::KillServer() {
  const qint64 pid = ServerPid();
  // SIGKILL, then waits up to 10 s for the name to leave the bus. The result is true as well when
  // no server was running.
  if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
  QDeadlineTimer deadline(10000);
  while (QDBusConnection::sessionBus().interface()->isServiceRegistered(
      QStringLiteral("TolmarPacs.Relayhouse"))) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

bool RelayTestEnvironment::Reconfigure(int timeoutSeconds) {
  // The file is written first, and the server is stopped only if that succeeds, so the next server
  // started is one that meets the new file.
  return WriteConfig(timeoutSeconds) && KillServer();
}

bool RelayTestEnvironment::SetUp() {
  // m_missing marks a failure caused by an absent tool, as opposed to one that happened during
  // setup.
  for (const char* program : {"/usr/sbin/Orthanc", "storescp", "storescu", "dcmdump", "dcmdjpeg"}) {
    if (!ProgramExists(QString::fromLatin1(program))) {
      m_missing = true;
      m_problem = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
      return false;
    }
  }
  QByteArray pattern = QDir::tempPath().toUtf8() + "/tolmar-relay-XXXXXX";
  // mkdtemp replaces the XXXXXX in the buffer itself, and that buffer becomes the root path.
  if (!mkdtemp(pattern.data())) {
    m_problem = QStringLiteral("no temporary folder");
    return false;
  }
  m_root = QString::fromUtf8(pattern);
  // The handlers are installed before any process is started, so every started process is covered.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGABRT, SIGSEGV})
    signal(signalNumber, StopServersOnSignal);

  // The database, and the Relayhouse's configuration for the bus to start it with.
  const QString odbcIni = m_root + QStringLiteral("/odbc.ini");
  WriteText(odbcIni,
            QStringLiteral("[TolmarPacs]\nDriver=SQLite3\nDatabase=%1/pacs.db\nTimeout=60000\n"
                           "JournalMode=WAL\nSyncPragma=NORMAL\n")
                .arg(m_root)
                .toUtf8());
  // ODBCINI is set for this test process as well, so its own database connections use the same
  // file.
  qputenv("ODBCINI", odbcIni.toUtf8());
  m_orthancPort = FreeLoopbackPort();
  m_storePort = FreeLoopbackPort();
  if (!WriteConfig(3)) {
    m_problem = QStringLiteral("cannot write the configuration");
    return false;
  }
  QDBusInterface bus(QStringLiteral("org.freedesktop.DBus"),
                     QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus"));
  // The metatype is registered so that the QMap can be marshalled as the string-to-string map that
  // UpdateActivationEnvironment takes.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QMap<QString, QString> environment;
  environment.insert(QStringLiteral("ODBCINI"), odbcIni);
  environment.insert(QStringLiteral("TOLMAR_RELAY_CONFIG"), m_root + QStringLiteral("/relay.ini"));
  // These variables reach services that the bus starts from now on, including each Relayhouse
  // server started through a client connection.
  environment.insert(QStringLiteral("TOLMAR_RELAYHOUSE_IDLE_SECONDS"), QStringLiteral("120"));
  const QDBusMessage reply =
      bus.call(QStringLiteral("UpdateActivationEnvironment"), QVariant::fromValue(environment));
  if (reply.type() == QDBusMessage::ErrorMessage) {
    m_problem = QStringLiteral("the bus takes no activation environment: ") + reply.errorMessage();
    return false;
  }
  {
    db::DbConnection db;
    if (!db.Open(Connect()) || !db::CreateSchema(db)) {
      m_problem = QStringLiteral("the database cannot be made: ") + db.LastError();
      return false;
    }
  }

  // Orthanc, with us known as "TOLMAR" for C-MOVE.
  const QString orthanc = m_root + QStringLiteral("/orthanc");
  QDir().mkpath(orthanc);
  // HttpPort takes a free port even though HTTP is disabled. The modality entry points TOLMAR at
  // the store port, which C-MOVE retrieves depend on.
  const QString config = QStringLiteral(R"({
  "Name": "tolmar-relay-test", "StorageDirectory": "%1/storage", "IndexDirectory": "%1/index",
  "HttpServerEnabled": false, "HttpPort": %2, "DicomServerEnabled": true, "DicomAet": "ORTHANC",
  "DicomPort": %3, "DicomCheckCalledAet": false, "DicomAlwaysAllowEcho": true, "DicomAlwaysAllowStore": true,
  "DicomAlwaysAllowFind": true, "DicomAlwaysAllowGet": true, "DicomAlwaysAllowMove": true,
  "DicomModalities": { "tolmar": ["TOLMAR", "127.0.0.1", %4] }, "DefaultEncoding": "Utf8",
  "Plugins": [], "SaveJobs": false, "RemoteAccessAllowed": false, "StorageCompression": false,
  "ConcurrentJobs": 1, "DicomThreadsCount": 2
})")
                             .arg(orthanc)
                             .arg(FreeLoopbackPort())
                             .arg(m_orthancPort)
                             .arg(m_storePort);
  WriteText(orthanc + QStringLiteral("/orthanc.json"), config.toUtf8());
  if (!StartProcess(QStringLiteral("orthanc"), QStringLiteral("/usr/sbin/Orthanc"),
                    {orthanc + QStringLiteral("/orthanc.json")}, m_orthancPort)) {
    return false;
  }

  // The second nodes: storescp taking every syntax, native only, MR objects only.
  WriteText(m_root + QStringLiteral("/mr-only.cfg"), kAssociationProfile);
  struct Node {
    const char* name;
    QStringList options;
  };
  // STORE's +xa accepts every transfer syntax, PLAIN uses storescp's defaults, and MRONLY reads
  // the MR-only profile.
  const std::vector<Node> nodes = {{"STORE", {QStringLiteral("+xa")}},
                                   {"PLAIN", {}},
                                   {"MRONLY",
                                    {QStringLiteral("-xf"), m_root + QStringLiteral("/mr-only.cfg"),
                                     QStringLiteral("Default")}}};
  for (const Node& node : nodes) {
    const QString name = QString::fromLatin1(node.name);
    const int port = FreeLoopbackPort();
    QDir().mkpath(StoreFolder(name));
    // Each node logs under its lower-case name and writes received files to its store folder. It
    // is registered as a DICOM device at the same port.
    if (!StartProcess(
            name.toLower(), QStringLiteral("storescp"),
            QStringList{QStringLiteral("-aet"), name} + node.options +
                QStringList{QStringLiteral("-od"), StoreFolder(name), QString::number(port)},
            port) ||
        !AddDevice(name, {QStringLiteral("dicom"),
                          QStringLiteral("%1@127.0.0.1:%2").arg(name).arg(port)})) {
      return false;
    }
  }
  const int silentPort = FreeLoopbackPort();
  // The silent node runs inside this process and is reached through its own free port.
  m_silent = std::make_unique<SilentNode>(silentPort);
  // DOWN gets a fresh free port that no process listens on. DISC is registered with type 2 and
  // PATIENT LIST with type 6.
  if (!AddDevice(
          QStringLiteral("ORTHANC"),
          {QStringLiteral("dicom"), QStringLiteral("ORTHANC@127.0.0.1:%1").arg(m_orthancPort)}) ||
      !AddDevice(
          QStringLiteral("ORTHANC-MOVE"),
          {QStringLiteral("dicom"), QStringLiteral("ORTHANC@127.0.0.1:%1").arg(m_orthancPort),
           QStringLiteral("move")}) ||
      !AddDevice(
          QStringLiteral("DOWN"),
          {QStringLiteral("dicom"), QStringLiteral("DOWN@127.0.0.1:%1").arg(FreeLoopbackPort())}) ||
      !AddDevice(
          QStringLiteral("SILENT"),
          {QStringLiteral("dicom"), QStringLiteral("SILENT@127.0.0.1:%1").arg(silentPort)}) ||
      !AddDevice(QStringLiteral("SUITE"),
                 {QStringLiteral("folder"), m_root + QStringLiteral("/suite")}) ||
      !AddDevice(QStringLiteral("ARCHIVE"),
                 {QStringLiteral("folder"), m_root + QStringLiteral("/archive")}) ||
      !AddDevice(QStringLiteral("DISC"), {QStringLiteral("folder"),
                                          m_root + QStringLiteral("/disc"), QStringLiteral("2")}) ||
      !AddDevice(
          QStringLiteral("PATIENT LIST"),
          {QStringLiteral("folder"), m_root + QStringLiteral("/patients"), QStringLiteral("6")})) {
    return false;
  }

  // Orthanc's content: the demo study (a CT and an MR series) and three patients
  // for the queries.
  QProcess demo;
  // The demo study is made with 6 slices by the suite's own tool.
  demo.start(QStringLiteral(TOLMAR_EXE), {QStringLiteral("make-demo"), DemoFolder(),
                                          QStringLiteral("--slices"), QStringLiteral("6")});
  if (!demo.waitForFinished(120000) || demo.exitCode() != 0) {
    m_problem =
        QStringLiteral("make-demo failed: ") + QString::fromLocal8Bit(demo.readAllStandardError());
    return false;
  }
  const QString queries = m_root + QStringLiteral("/queries");
  QDir().mkpath(queries);
  // The dates, sexes and modalities of these three patients are the data that the query cases
  // depend on.
  if (!WriteQueryPatient(queries + QStringLiteral("/1.dcm"), 1, "LI^NA", "Q1", "F", "20010309",
                         "MR") ||
      !WriteQueryPatient(queries + QStringLiteral("/2.dcm"), 2, "LIU^YANG", "Q2", "M", "20010310",
                         "CT") ||
      !WriteQueryPatient(queries + QStringLiteral("/3.dcm"), 3, "WANG^FANG", "Q3", "F", "20020101",
                         "CR")) {
    m_problem = QStringLiteral("cannot write the query patients");
    return false;
  }
  const QStringList stored = {DemoFolder() + QStringLiteral("/CT"),
                              DemoFolder() + QStringLiteral("/MR"), queries};
  QProcess storescu;
  // +sd scans the given folders and +r descends into subfolders, so every file is sent to Orthanc.
  storescu.start(QStringLiteral("storescu"),
                 QStringList{QStringLiteral("-aec"), QStringLiteral("ORTHANC"),
                             QStringLiteral("+sd"), QStringLiteral("+r"),
                             QStringLiteral("127.0.0.1"), QString::number(m_orthancPort)} +
                     stored);
  if (!storescu.waitForFinished(120000) || storescu.exitCode() != 0) {
    m_problem = QStringLiteral("storescu could not fill Orthanc: ") +
                QString::fromLocal8Bit(storescu.readAllStandardError());
    return false;
  }
  // Indexes every sent file by its SOP instance UID; files without a readable header are skipped.
  for (const QString& folder : stored) {
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      const auto header = ReadDicomFile(path.toStdString(), ReadMode::HeaderOnly);
      if (header) m_stored[QString::fromStdString(header->GetText(0x0008, 0x0018))] = path;
    }
  }
  return true;
}

void RelayTestEnvironment::TearDown() {
  // The server goes first, then the in-process node, then each started process.
  KillServer();
  m_silent.reset();
  for (const auto& [name, pid] : m_processes) {
    // SIGTERM, then up to 10 s for the process to end, and SIGKILL if it has not.
    kill(static_cast<pid_t>(pid), SIGTERM);
    QDeadlineTimer deadline(10000);
    while (kill(static_cast<pid_t>(pid), 0) == 0 && !deadline.hasExpired()) QThread::msleep(20);
    if (kill(static_cast<pid_t>(pid), 0) == 0) kill(static_cast<pid_t>(pid), SIGKILL);
    Forget(pid);
  }
  m_processes.clear();
  // Setting TOLMAR_KEEP_TEST_FOLDER keeps the root, with its logs and database, after the run.
  if (!m_root.isEmpty() && !qEnvironmentVariableIsSet("TOLMAR_KEEP_TEST_FOLDER"))
    QDir(m_root).removeRecursively();
}

}  // namespace tolmar::relay::test
