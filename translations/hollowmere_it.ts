<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>AboutCredits</name>
    <message>
        <source>Hollowmere is distributed for free in the hope that it will be useful, but as is and without warranties.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere includes the following open source software.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppLanguage</name>
    <message>
        <source>Same as the system</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperClient</name>
    <message>
        <source>Only an administrator of this computer can use Hollowmere as an administrator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system needs this folder: it stays where it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something else is in its place now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder it was in is gone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its folder has changed since the scan: rescan it and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Trash it would go to isn&apos;t an ordinary folder: it stays where it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another item has its name in the Trash now: it stays there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It was made after the scan began: rescan, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The helper couldn&apos;t do it: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t reach its helper: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This copy of Hollowmere can&apos;t scan as an administrator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere isn&apos;t allowed to work as an administrator yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemMenu</name>
    <message>
        <source>Show in Enclosing Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in Terminal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give Hollowmere Helper Full Disk Access…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProblemReport</name>
    <message>
        <source>Full Disk Access: allowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Disk Access: not allowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem with Hollowmere </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What happened, and what were you doing just before?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email %1 and tell us what happened and what you were doing just before. If you attach a screenshot, check what it shows: the map and the list show the names of your files and folders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The email already includes:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Export as CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file “%1” couldn&apos;t be saved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SizeFormat</name>
    <message>
        <source>Zero KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 PB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 EB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Binary (1 GB = 1,024 MB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decimal, like the file manager (1 GB = 1,000 MB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move 1 item to the Trash?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %1 items to the Trash?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 item couldn&apos;t be moved to the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items couldn&apos;t be moved to the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 item couldn&apos;t be put back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items couldn&apos;t be put back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 small item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 small items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 more small item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 more small items</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UDisksEjector</name>
    <message>
        <source>It isn&apos;t mounted any more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It isn&apos;t a disk that can be ejected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk service can&apos;t be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk service doesn&apos;t know this disk.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VolumeCard</name>
    <message>
        <source>%1 used · %2 available of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 used · %2 purgeable · %3 available of %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::AboutDialog</name>
    <message>
        <source>About Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Credits</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::AdminStepsSheet</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan as Administrator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere then also reads the folders the system hides from it: system files and the folders of the other users of this computer. It does so with a small helper that works as an administrator, %1. It reads only names and sizes, like the app.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first time, you turn it on with your password. After that, one click is enough.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An Administrator Is Needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only an administrator of this computer can use Hollowmere as an administrator, because it then sees and moves the other users&apos; files too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in with an administrator account, or ask whoever manages this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Turn On: the system registers the helper of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system asks for your password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Come back here: Hollowmere carries on by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First, Full Disk Access for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its administrator helper reads only what Hollowmere itself may read: the system checks both. Turn on Hollowmere in the Full Disk Access list first; its helper comes next.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Step: Full Disk Access for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The access you gave Hollowmere doesn&apos;t count for its administrator helper. Without its own, Hollowmere can&apos;t read the other users&apos; private folders: Desktop, Documents, Downloads, Mail.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag this icon into the Full Disk Access list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you skip, the other users&apos; private folders stay closed. You can do it later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Full Disk Access</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::AppCommands</name>
    <message>
        <source>Choose a folder or a disk to scan.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan Folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan This Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan Everything</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Backspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+[</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enclosing Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Selected Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report a Problem…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buy Me a Coffee</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::AppDelegate</name>
    <message>
        <source>Items are being moved to the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you quit now, some of them stay where they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Going</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Anyway</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::AppModel</name>
    <message>
        <source>The scan failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”: %2 in %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan as Administrator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan as Administrator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1m %2s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t read “%1”: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::CenterLabel</name>
    <message>
        <source>↑ Click to go up</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::CleanupBar</name>
    <message>
        <source>Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag files and folders here to clean them up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or choose Add to Cleanup in an item&apos;s menu (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::CleanupChip</name>
    <message>
        <source>Remove from Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove “%1” from Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::Explanation</name>
    <message>
        <source>Not scanned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purgeable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space Hollowmere doesn&apos;t read even as an administrator: the folders the system always protects, such as /private/var/protected, and the disk&apos;s own data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As an administrator Hollowmere read almost everything, but not the private folders of the other users: Desktop, Documents, Downloads and Mail. Hollowmere Helper doesn&apos;t have Full Disk Access.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Even for an administrator, the folders the system always protects stay closed, such as /private/var/protected. In the list they have a lock and no size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give Access…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Here it&apos;s zero: Hollowmere read almost everything. As an administrator it also reads system caches and the folders of the other users of this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space in use in folders Hollowmere couldn&apos;t read. For example:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As an administrator Hollowmere reads almost all of them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of them need Full Disk Access for Hollowmere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Full Disk Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space the system frees by itself when it needs it: local Time Machine snapshots and caches the system can delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1 of it are files Hollowmere already counted in Files and folders, such as caches. So as not to count them twice, the bar shows only the rest: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system doesn&apos;t say how much each part takes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can delete Time Machine&apos;s snapshots yourself, one at a time: you can no longer go back to that moment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Snapshots…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::HelperClient</name>
    <message>
        <source>Hollowmere Helper</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ItemListView</name>
    <message>
        <source>Scanned as Administrator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Items in “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This folder is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List the small items one by one</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ItemRowDelegate</name>
    <message>
        <source>In the cleanup tray</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::LargestFilesView</name>
    <message>
        <source>Videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In all of “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Kinds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No files of this kind</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ListPane</name>
    <message>
        <source>List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::MainView</name>
    <message>
        <source>Couldn&apos;t scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Full Disk Access for a complete result?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without it, the system hides some folders from Hollowmere, and may ask about Desktop, Documents and other folders during the scan. Their space shows as not scanned.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::MainWindow</name>
    <message>
        <source>Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::MapView</name>
    <message>
        <source>Map of “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list beside the map shows the same items.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::PathBar</name>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::PreviewWindow</name>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportListModel</name>
    <message>
        <source>The system didn&apos;t let Hollowmere read this folder. Scan as an administrator to see it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere Helper doesn&apos;t have Full Disk Access.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system protects this folder even from administrators.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read as an administrator: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another disk is mounted here. Scan it from the start page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stored in the cloud, not on this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another name for a file counted elsewhere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Part of “%1”: it goes to the Trash only as a whole.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system needs this folder: it stays out of the cleanup.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportModel</name>
    <message>
        <source>It was made after the scan began: rescan, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>They take up %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” holds files that are only in the cloud: moving it to the Trash takes them out of the cloud too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items hold files that are only in the cloud: moving them to the Trash takes those files out of the cloud too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is in %2&apos;s home folder: it goes to %2&apos;s Trash, and the space comes back when %2 empties it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items are in %2&apos;s home folder: they go to %2&apos;s Trash, and the space comes back when %2 empties it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 system item goes to your Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 system items go to your Trash.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can undo with %1, or put them back from the Trash until you empty it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file manager&apos;s Put Back can&apos;t return it: use %1 or Undo in Hollowmere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file manager&apos;s Put Back can&apos;t return them: use %1 or Undo in Hollowmere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For the items moved as an administrator the file manager has no Put Back: use %1 or Undo in Hollowmere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another item has its name in the Trash now: it stays there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t read “%1”: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is no longer there: it was moved or deleted outside Hollowmere.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportView</name>
    <message>
        <source>Rescanning…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to the disks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enclosing Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enclosing folder (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan this folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan Everything</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan This Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::ScanningView</name>
    <message>
        <source>Scanning “%1”…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::SpaceSummary</name>
    <message>
        <source>What is this?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files and folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved to the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not scanned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purgeable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Time Machine snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Time Machine snapshots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::StartView</name>
    <message>
        <source>Scan Folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a folder to scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What takes up space?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan a disk or a folder, then move what you don&apos;t need to the Trash. Drop a folder anywhere in this window to scan it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere can&apos;t see every folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Full Disk Access to scan the whole startup disk. Hollowmere only reads names and sizes, never what&apos;s inside your files. If you just allowed it, quit and reopen Hollowmere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your home folder, a project, Downloads: any folder, or drop one here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan Folder as Administrator…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a disk or a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Result</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::TermsPlaceholder</name>
    <message>
        <source>Terms of Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I have read the Terms of Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I accept the Terms of Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::TipPromptView</name>
    <message>
        <source>Thank you for using Hollowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You moved %1 to the Trash. Hollowmere is free: if it helped, you can support the project by buying me a coffee.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buy me a coffee: leave a tip on Ko-fi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens Ko-fi in your browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hollowmere::VolumeCard</name>
    <message>
        <source>Startup disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>External disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eject “%1”</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
