#ifndef J2ME_VEXU_MANAGER_H
#define J2ME_VEXU_MANAGER_H

#include "install/J2ME_VEXU_SuiteRecords.h"

#include "AM_Global.h"

#include <QList>
#include <QMap>
#include <QString>

class J2ME_SEC_Suite;
class J2ME_VEXU_JarReader;
class J2ME_VEXU_MidletInfo;
class J2ME_VEXU_MidletSuite;
class J2ME_VEXU_SuiteProperties;
class ZProgressDlg;

// The whole state of one install or one preload of a MIDlet suite: where it
// comes from, where it goes, its suite ID and the suite it replaces, the path
// of every file of the new suite, the security results and the attribute maps
// of its .ap record. Made on the heap by an install entry for one run and
// deleted after it; never reused or copied. The trust and permission values
// and the .ii/.ss/.rh writers are the base's (one copy of each field).
//
// A run fills the fields in this order, each step relying on the earlier ones:
//   1. construction (source paths, URLs, device, Java home);
//   2. setDevice, setFolder, setJavaHome when the location is chosen;
//   3. initDirs (the target device's DownloadApps, JAMInfo, index, maxsuiteid);
//   4. allocateID (update or new install, suite IDs, old device);
//   5. security results and the values taken from the descriptors;
//   6. backups of maxsuiteid and index (the commit takes them before any
//      suite is touched);
//   7. suiteHome (and backupDir on update), then moveSuiteFiles (which runs
//      makeSuiteHome) or copyPreloadIcons (which runs makePreloadSuiteHome);
//   8. rootKeyHash of a trusted suite, then writeRegistry or
//      writePreloadRegistry, which write every record, the index last.
class J2ME_VEXU_Manager : public J2ME_VEXU_SuiteRecords {
public:
    // Arguments in this order: the JAR comes first although jadPath is
    // declared first. javaHome from the device; oldDevice and oldSuiteId -1.
    J2ME_VEXU_Manager(const QString& jarPath, const QString& jadPath, const QString& jarUrl,
                      const QString& jadUrl, AM_Global::Device device);
    ~J2ME_VEXU_Manager();

    // The interactive install of the object's JAR and JAD; 0 or an install
    // result code. `sharedFlag` is left at 1.
    int install(bool& isUpdate, int& suiteId, int& oldSuiteId, int& size, QString& name,
                QString& directory, QString& icon, int& sharedFlag, QString& installNotifyUrl,
                bool interactive);
    // One factory suite into <javaHome>/SystemApps, without a dialog.
    int preload(int& suiteId, int& size, QString& name, QString& directory, QString& icon);

    // Install markers in <MIDP home>/JAMInfo while an install writes a suite:
    // ".installingid" holding "%05d" (the new ID) for a new suite,
    // ".updatingid" holding "%05d,%05d" (old ID, new ID) for an update; no
    // line end. Written once before any file of the suite is touched; after a
    // success it stays for the plug-in to remove.
    // 0; -2 when the directory cannot be made or the marker written.
    int writeInstallMarker();
    // Deletes the install's progress dialog when there is one and clears the
    // pointer: this is the one place that deletes it on a failure, so later
    // rollback steps holding the same variable see null. Then removes this
    // install's marker. 0 (also when there was no marker); -2 when it exists
    // and cannot be removed.
    int removeInstallMarker(ZProgressDlg*& dialog);
    void setDevice(int device);
    int getDevice();
    void setFolder(QString folderUid);
    QString getFolder();
    // javaHome := the Java home of `device`.
    void setJavaHome(int device);

    // Device-wide paths of the target device; creates DownloadApps and
    // JAMInfo; keepData := 0. 0, or -2 when a directory cannot be made or synced.
    int initDirs();
    // Update or new install, and the suite ID. `isUpdate` is the object's own
    // field in both callers; `installedVersion` gets the installed suite's
    // MIDlet-Version. 0; the lookup's error; -2 the device's ID store is
    // damaged; -3 no ID can be given.
    int allocateID(J2ME_VEXU_MidletSuite& suite, bool& isUpdate, QString& installedVersion);
    // With suiteHome set: creates it, rms and Files, and sets every per-suite
    // path. 0 or -2.
    int makeSuiteHome();
    // The same under SystemApps, each directory synced; the installed JAR and
    // JAD are the source files. 0 or -2.
    int makePreloadSuiteHome();
    // makePreloadSuiteHome, then the suite icon and the MIDlet icons out of
    // the JAR. 0; -2; the JAR reader's error.
    int copyPreloadIcons(J2ME_VEXU_MidletSuite& suite);

    // makeSuiteHome, then the JAR and JAD into place (moved or copied) and
    // the icons. 0; -2; 902 when the user confirmed a cancel.
    int moveSuiteFiles(J2ME_VEXU_MidletSuite& suite, ZProgressDlg* dialog, int progressFlag,
                       int updateWording);
    // Moves a moved JAR and JAD back to their source paths. 0 or -2.
    int moveBackJarJad();
    // Removes the new suite home and puts the replaced suite's directory back
    // from backupDir. 0 or -2.
    int restoreBackupDir();
    // The install or update confirmation from the manifest, for a suite
    // given without JAD: 0 go on; 902 declined; 956; 965; -2; 999.
    int showManifestInfo(J2ME_VEXU_MidletSuite& suite, QString jarPath);

    // The verification of the suite and what the user sees of its trust: the
    // domain, levels and trust fields taken over; an unsigned suite accepted
    // by the user (asked only when interactive), a signed one showing its
    // signer. 0 to go on; 902 declined; otherwise verificationFailure's code.
    int verifySuite(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification, bool interactive);
    // The install result of a failed verification (`verifyResult` not 0),
    // with its notice when interactive: 905, 909, 910 or 1901.
    static int verificationFailure(int verifyResult, bool interactive);
    // The question for an unsigned suite and, on Cancel, the cancel
    // question, until one says go on (0) or stop (902). Nothing is asked
    // when not interactive.
    static int confirmUnsignedSuite(const QString& name, int midletCount, bool interactive);
    // The certificate text of a signer "C=..;O=..;CN=..".
    static QString signerText(const QString& signer);
    // The signer's certificate text under the suite's name, shown only when
    // interactive; the answer does not matter.
    static void showSigner(const QString& name, const QString& signer, bool interactive);
    // The protection domain, its CA and the default levels of a verified
    // suite taken over (domainName, domainCaName, permissions, pushLevel;
    // ssReserved cleared).
    void takeDomain(J2ME_SEC_Suite& verification);

    // Whether the suite replaces an installed one, the target device and
    // folder (asked when interactive; an update stays on its device), the
    // mount test and the free space, with the offer to uninstall other
    // suites while it is short. 0 to go on; the lookup's code; 901 short and
    // declined; 902 cancelled; 906 bad space attributes; 999 device missing
    // or the busy flag lost.
    int chooseLocation(J2ME_VEXU_MidletSuite& suite, bool interactive);
    // The bytes the suite needs, or -1 for a negative figure (what the parser
    // keeps for one it could not take) or space attributes too large to be a
    // need (the sum of the two wins over the JAR size).
    static long long neededSpace(int programSpace, int dataSpace, int jarSize, int dataSize);
    // The "Memory Full" question's text.
    static QString memoryFullText(int device, long long needed, int dataSpace, int programSpace);

    // The update rules for the suite this install replaces (oldSuiteId): a
    // trusted suite is never replaced by an untrusted one (910), and its
    // record stores are kept (keepData 1) only for the same origin (the JAD's
    // MIDlet-Jar-URL, or the same signer of two trusted versions) with no
    // smaller data size, and when the user agrees; otherwise the user is
    // warned and may stop (902). Unanswered questions count as yes when not
    // interactive. -1 when the old suite's records cannot be read. On every
    // refusal the dialog goes with removeInstallMarker.
    int checkUpdateRules(J2ME_VEXU_MidletSuite& suite, ZProgressDlg*& dialog, bool interactive);
    // The update branch of the commit: backupOldSuite, progress 4 (shown
    // when interactive), moveSuiteFiles with the update wording, then
    // carryOldData. When the files cannot be placed, the source files go
    // back, the old suite is restored, the new ID's push entries go and the
    // marker is removed; moveSuiteFiles' code. 0; -2; 902.
    int placeUpdate(J2ME_VEXU_MidletSuite& suite, ZProgressDlg*& dialog, bool interactive);
    // The first half of an update's placement: backupDir := the old suite's
    // home + "_bak" (a leftover one from a broken update removed first),
    // suiteHome := MIDlet%05d of suiteId in the same kind of directory as the
    // old suite (DownloadApps or SystemApps) under the target Java home, and
    // the old home moved to backupDir. 0; -2 when it cannot be moved (the old
    // suite stays where it was, the dialog goes with removeInstallMarker).
    int backupOldSuite(ZProgressDlg*& dialog);
    // The second half, once the new files are in place: the secure-file
    // identifier takes the old suite's kind and, with keepData, the old rms
    // tree and the record stores of its Files (*.db, *.idx) are copied into
    // the new suite. A failed copy does not stop the install.
    void carryOldData();
    // MIDlet-Data-Size of the JAD when it has a non-zero one, else the manifest's.
    static int suiteDataSize(J2ME_VEXU_MidletSuite& suite);

    // The suite's MIDlet-Push-<n> entries checked and registered with the
    // push daemon. On a failure the dialog goes with removeInstallMarker.
    int registerPush(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification, int& pushGrant,
                     bool interactive, ZProgressDlg*& dialog);
    // The same for a preloaded suite, asking nothing: 0, 910 or 911.
    int registerPreloadPush(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification);

    // The suite's records: registry.txt, .ap, .ii, .ss and (with a root-key
    // hash) .rh, then maxsuiteid and the index line (added, replaced on an
    // update on the same device, moved on an update to another device), so
    // that the index lists the suite only once it is whole. 0; -2
    // for a refused value or a file that cannot be read or written; else the
    // first failing record writer's result. Undoes nothing itself.
    int writeRegistry(J2ME_VEXU_MidletSuite& suite);
    // The preload's form: the index line only appended, fewer registry.txt
    // keys, every file synced.
    int writePreloadRegistry(J2ME_VEXU_MidletSuite& suite);
    // The .ap record of the JAD's and the manifest's attributes. 0; -1 both
    // maps empty (no file); -2.
    int writeApFile(J2ME_VEXU_MidletSuite& suite);
    // map[key] := value, unless the value is empty.
    void insertProperty(const QString& key, const QString& value, QMap<QString, QString>& map);

    // Fields in declaration order; base fields are listed where they belong.
    QString jadPath;           // source JAD, empty for a JAR alone
    QString jarPath;           // source JAR
    // jadUrl, jarUrl: base; empty for a local install and a preload
    AM_Global::Device device;  // target device
    QString folder;            // uid of the main-menu folder of the new entry
    AM_Global::Device oldDevice;  // device of the replaced suite, -1 none
    // javaHome: base; of the target device
    // isUpdate: base
    bool jarMoved = false;     // the source JAR was moved (not copied) into place
    bool jadMoved = false;
    // isTrusted: base
    int keepData = 0;          // 1: an update keeps the old record stores
    // suiteId, oldSuiteId: base
    QString downloadAppsDir;   // javaHome + "/DownloadApps"
    QString jamInfoDir;        // javaHome + "/JAMInfo"
    QString maxSuiteIdPath;    // jamInfoDir + "/maxsuiteid"
    QString indexPath;         // jamInfoDir + "/index"
    QString suiteHome;         // .../MIDlet%05d of suiteId
    QString installedJadPath;  // empty without a JAD
    QString installedJarPath;
    QString permFilePath;      // suiteHome + "/permfile.txt", named, never written
    QString registryPath;      // suiteHome + "/registry.txt"
    QString rmsDir;            // suiteHome + "/rms"
    QString suiteIconPath;     // extracted suite icon, empty when none
    QString apFilePath;        // records beside the installed JAR
    // iiPath, ssPath, rhPath: base
    QString brintossSuiteId;   // secure-file identifier below javaHome, UTF-8 bytes
    QString backupDir;         // the replaced suite's directory + "_bak"
    QString maxSuiteIdBackupPath;  // maxSuiteIdPath + "_bak"
    QString indexBackupPath;       // indexPath + "_bak"
    QString registryJarUrl;    // the JAD's MIDlet-Jar-URL
    QString description;
    // domainName: base
    QString signerName;
    // domainCaName, rootKeyHash, pushLevel, permissions, ssReserved: base
    int heapSize = 0;          // the JAD's Qel-JavaVM-Heapsize, 0 without a JAD
    QMap<QString, QString> jadAttributes;  // filled by writeApFile
    QMap<QString, QString> jarAttributes;

    // The install's progress checkpoint `value`: the progress shown when
    // interactive, then the user's cancel, if any, confirmed or taken back.
    // 1 when the user confirmed a cancel, else 0.
    int progressCheckpoint(ZProgressDlg* dialog, int value, bool interactive, const QString& name);

private:
    // The commit of an interactive install as one ordered table of steps,
    // each with the rollback row that its failure or cancel runs
    // (J2ME_VEXU_ManagerCommit.cpp). 0 or the row's code.
    int commit(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification, ZProgressDlg*& dialog,
               bool interactive, const QString& name);
    // The device files a commit may rewrite, each backed up on its own when
    // it exists: restored from this run's backup, or removed when it did not
    // exist before the install. 0, or -2 when a backup copy failed.
    int backUp(const QString& path, bool& existed, bool& backedUp);
    // 0, or -2 when some file could not be put back.
    int restore(const QString& path, bool existed, bool backedUp);
    // Deletes the backups this run took (logged when one cannot be).
    void dropBackups();

    // What the commit backed up in this run.
    struct CommitBackups {
        bool oldIndexExisted = false, oldIndexSaved = false;
        bool maxIdExisted = false, maxIdSaved = false;
        bool indexExisted = false, indexSaved = false;
        QString oldIndexPath;
    } backups;

    // The last path element of a source file with "|" and control
    // characters replaced: the name it is installed and recorded under.
    static QString installedFileName(const QString& sourcePath);
    static QString recordBaseName(const QString& jarFileName);
    // From the last "." on; empty without one.
    static QString iconExtension(const QString& icon);
    // suiteHome + "/Files/MIDlet-<n>" + the icon's extension.
    QString midletIconPath(int n, const QString& icon) const;
    // The suite icon and the MIDlet list whose icons go beside the JAR: the
    // JAD's when it names them, else the manifest's.
    void iconSources(J2ME_VEXU_MidletSuite& suite, QString& icon, QList<J2ME_VEXU_MidletInfo>& midlets) const;
    // One icon entry of the JAR (a leading "/" dropped) written to `target`;
    // the JAR reader's result.
    static int extractIcon(J2ME_VEXU_JarReader& reader, QString entry, const QString& target);
    // The suite icon as suiteHome + "/Files/suiteicon" + its extension, which
    // suiteIconPath then names; nothing without an icon. 0 or extractIcon's.
    int extractSuiteIcon(J2ME_VEXU_JarReader& reader, const QString& icon);
    // Each MIDlet's icon, when it names one, as midletIconPath gives; stops at
    // the first failure with extractIcon's result.
    int extractMidletIcons(J2ME_VEXU_JarReader& reader, const QList<J2ME_VEXU_MidletInfo>& midlets) const;
    // One moved source file back where it came from (moveBackJarJad).
    int moveBackFile(QString& installed, const QString& source, bool& moved, const char* failure);
    // The four record paths beside the installed JAR and the identifier
    // "<area>/MIDlet%05d/Files/<base>".
    void setRecordPaths(const QString& area);

    // The one writer behind writeRegistry and writePreloadRegistry.
    int writeSuiteRecords(J2ME_VEXU_MidletSuite& suite, bool preload);
    // The suite's index line with its line end.
    QByteArray indexLine(const J2ME_VEXU_SuiteProperties& manifest) const;
    // registry.txt's bytes; `refusedKey` names the first value holding a line break.
    QByteArray registryText(J2ME_VEXU_MidletSuite& suite, bool preload, QByteArray& refusedKey);
    // The .ap rows of one descriptor into `map`.
    void insertAttributes(const J2ME_VEXU_SuiteProperties& props, bool isJad, QMap<QString, QString>& map);
};

#endif
