<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>AboutCredits</name>
    <message>
        <source>Hollowmere is distributed for free in the hope that it will be useful, but as is and without warranties.</source>
        <translation>Hollowmere è distribuito gratuitamente nella speranza che sia utile, ma così com&apos;è e senza alcuna garanzia.</translation>
    </message>
    <message>
        <source>Hollowmere includes the following open source software.</source>
        <translation>Hollowmere include il seguente software open source.</translation>
    </message>
</context>
<context>
    <name>AppLanguage</name>
    <message>
        <source>Same as the system</source>
        <translation>Come il sistema</translation>
    </message>
</context>
<context>
    <name>FailureSentence</name>
    <message>
        <source>Only an administrator of this computer can use Hollowmere as an administrator.</source>
        <translation>Solo un amministratore di questo computer può usare Hollowmere come amministratore.</translation>
    </message>
    <message>
        <source>The system needs this folder: it stays where it is.</source>
        <translation>Il sistema ha bisogno di questa cartella: resta dov&apos;è.</translation>
    </message>
    <message>
        <source>Something else is in its place now.</source>
        <translation>Ora al suo posto c&apos;è qualcos&apos;altro.</translation>
    </message>
    <message>
        <source>The folder it was in is gone.</source>
        <translation>La cartella in cui si trovava non c&apos;è più.</translation>
    </message>
    <message>
        <source>Its folder has changed since the scan: rescan it and try again.</source>
        <translation>La sua cartella è cambiata dopo l&apos;analisi: analizzala di nuovo e riprova.</translation>
    </message>
    <message>
        <source>The Trash it would go to isn&apos;t an ordinary folder: it stays where it is.</source>
        <translation>Il Cestino in cui andrebbe non è una cartella normale: resta dov&apos;è.</translation>
    </message>
    <message>
        <source>Another item has its name in the Trash now: it stays there.</source>
        <translation>Ora nel Cestino c&apos;è un altro elemento con il suo nome: resta nel Cestino.</translation>
    </message>
    <message>
        <source>It was made after the scan began: rescan, then try again.</source>
        <translation>È stato creato dopo l&apos;inizio dell&apos;analisi: analizza di nuovo, poi riprova.</translation>
    </message>
    <message>
        <source>It is no longer there: it was moved or deleted.</source>
        <translation>Non è più lì: è stato spostato o eliminato.</translation>
    </message>
    <message>
        <source>Its owner has no account on this computer.</source>
        <translation>Il suo proprietario non ha un account su questo computer.</translation>
    </message>
    <message>
        <source>It couldn&apos;t be moved into the Trash</source>
        <translation>Non è stato possibile spostarlo nel Cestino</translation>
    </message>
    <message>
        <source>It couldn&apos;t be examined</source>
        <translation>Non è stato possibile esaminarlo</translation>
    </message>
    <message>
        <source>Its folder couldn&apos;t be opened</source>
        <translation>Non è stato possibile aprire la sua cartella</translation>
    </message>
    <message>
        <source>Its disk couldn&apos;t be examined</source>
        <translation>Non è stato possibile esaminare il suo disco</translation>
    </message>
    <message>
        <source>The Trash folder couldn&apos;t be made</source>
        <translation>Non è stato possibile creare la cartella del Cestino</translation>
    </message>
    <message>
        <source>The Trash couldn&apos;t note where it came from</source>
        <translation>Il Cestino non ha potuto annotare da dove proviene</translation>
    </message>
    <message>
        <source>you don&apos;t have permission</source>
        <translation>non hai il permesso</translation>
    </message>
    <message>
        <source>its disk is read-only</source>
        <translation>il suo disco è di sola lettura</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>il disco è pieno</translation>
    </message>
    <message>
        <source>it is in use</source>
        <translation>è in uso</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>non è più lì</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
</context>
<context>
    <name>HelperClient</name>
    <message>
        <source>The helper couldn&apos;t do it: </source>
        <translation>L&apos;assistente non è riuscito a farlo: </translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t reach its helper: </source>
        <translation>Hollowmere non è riuscito a contattare il suo assistente: </translation>
    </message>
    <message>
        <source>This copy of Hollowmere can&apos;t scan as an administrator.</source>
        <translation>Questa copia di Hollowmere non può analizzare come amministratore.</translation>
    </message>
    <message>
        <source>Hollowmere isn&apos;t allowed to work as an administrator yet.</source>
        <translation>Hollowmere non è ancora autorizzato a lavorare come amministratore.</translation>
    </message>
</context>
<context>
    <name>ItemMenu</name>
    <message>
        <source>Show in Enclosing Folder</source>
        <translation>Mostra nella cartella superiore</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>Open in Terminal</source>
        <translation>Apri nel terminale</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>Copia percorso</translation>
    </message>
    <message>
        <source>Give Hollowmere Helper Full Disk Access…</source>
        <translation>Dai l&apos;accesso completo al disco a Hollowmere Helper…</translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation>Analizza come amministratore…</translation>
    </message>
    <message>
        <source>Add to Cleanup</source>
        <translation>Aggiungi alla pulizia</translation>
    </message>
    <message>
        <source>Remove from Cleanup</source>
        <translation>Togli dalla pulizia</translation>
    </message>
</context>
<context>
    <name>LinkAlert</name>
    <message>
        <source>No mail program is set up</source>
        <translation>Nessun programma di posta configurato</translation>
    </message>
    <message>
        <source>No web browser is set up</source>
        <translation>Nessun browser web configurato</translation>
    </message>
    <message>
        <source>Write to this address from any mail program:</source>
        <translation>Scrivi a questo indirizzo da un qualsiasi programma di posta:</translation>
    </message>
    <message>
        <source>Open this address in a web browser:</source>
        <translation>Apri questo indirizzo in un browser web:</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Copia indirizzo</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>Copia link</translation>
    </message>
</context>
<context>
    <name>Notice</name>
    <message numerus="yes">
        <source>%1 items are in %2&apos;s Trash: the space comes back when %2 empties it.</source>
        <translation>
            <numerusform>%1 elemento è nel Cestino di %2: lo spazio torna libero quando %2 lo svuota.</numerusform>
            <numerusform>%1 elementi sono nel Cestino di %2: lo spazio torna libero quando %2 lo svuota.</numerusform>
        </translation>
    </message>
    <message>
        <source>Moved %1 to the Trash; %2</source>
        <translation>Spostati %1 nel Cestino; %2</translation>
    </message>
    <message>
        <source>“%1”: %2</source>
        <translation>“%1”: %2</translation>
    </message>
</context>
<context>
    <name>ProblemReport</name>
    <message>
        <source>Full Disk Access: allowed</source>
        <translation>Accesso completo al disco: consentito</translation>
    </message>
    <message>
        <source>Full Disk Access: not allowed</source>
        <translation>Accesso completo al disco: non consentito</translation>
    </message>
    <message>
        <source>Problem with Hollowmere </source>
        <translation>Problema con Hollowmere </translation>
    </message>
    <message>
        <source>What happened, and what were you doing just before?</source>
        <translation>Che cosa è successo e che cosa stavi facendo subito prima?</translation>
    </message>
    <message>
        <source>Email %1 and tell us what happened and what you were doing just before. If you attach a screenshot, check what it shows: the map and the list show the names of your files and folders.</source>
        <translation>Scrivi a %1 e raccontaci che cosa è successo e che cosa stavi facendo subito prima. Se alleghi uno screenshot, controlla che cosa mostra: la mappa e l&apos;elenco mostrano i nomi dei tuoi file e delle tue cartelle.</translation>
    </message>
    <message>
        <source>The email already includes:</source>
        <translation>L&apos;email contiene già:</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Export as CSV…</source>
        <translation>Esporta come CSV…</translation>
    </message>
    <message>
        <source>The file “%1” couldn&apos;t be saved.</source>
        <translation>Impossibile salvare il file “%1”.</translation>
    </message>
</context>
<context>
    <name>RevealItems</name>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>No file manager could show “%1”.</source>
        <translation>Nessun file manager è riuscito a mostrare “%1”.</translation>
    </message>
    <message>
        <source>No file manager could show the %1 items.</source>
        <translation>Nessun file manager è riuscito a mostrare i %1 elementi.</translation>
    </message>
    <message>
        <source>The desktop has no file manager that answers. The item is here:
%1</source>
        <translation>Il desktop non ha un file manager che risponda. L’elemento si trova qui:
%1</translation>
    </message>
</context>
<context>
    <name>SizeFormat</name>
    <message>
        <source>Zero KB</source>
        <translation>Zero KB</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message>
        <source>%1 PB</source>
        <translation>%1 PB</translation>
    </message>
    <message>
        <source>%1 EB</source>
        <translation>%1 EB</translation>
    </message>
    <message>
        <source>Binary (1 GB = 1,024 MB)</source>
        <translation>Binario (1 GB = 1.024 MB)</translation>
    </message>
    <message>
        <source>Decimal, like the file manager (1 GB = 1,000 MB)</source>
        <translation>Decimale, come il file manager (1 GB = 1.000 MB)</translation>
    </message>
    <message numerus="yes">
        <source>%1 items</source>
        <translation>
            <numerusform>%1 elemento</numerusform>
            <numerusform>%1 elementi</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %1 items to the Trash?</source>
        <translation>
            <numerusform>Spostare %1 elemento nel Cestino?</numerusform>
            <numerusform>Spostare %1 elementi nel Cestino?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 items couldn&apos;t be moved to the Trash</source>
        <translation>
            <numerusform>Impossibile spostare %1 elemento nel Cestino</numerusform>
            <numerusform>Impossibile spostare %1 elementi nel Cestino</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 items couldn&apos;t be put back</source>
        <translation>
            <numerusform>Impossibile ripristinare %1 elemento</numerusform>
            <numerusform>Impossibile ripristinare %1 elementi</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 small items</source>
        <translation>
            <numerusform>%1 elemento piccolo</numerusform>
            <numerusform>%1 elementi piccoli</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 more small items</source>
        <translation>
            <numerusform>%1 altro elemento piccolo</numerusform>
            <numerusform>Altri %1 elementi piccoli</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 items stayed where they were</source>
        <translation>
            <numerusform>%1 elemento è rimasto dov’era</numerusform>
            <numerusform>%1 elementi sono rimasti dov’erano</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 folders couldn&apos;t be read</source>
        <translation>
            <numerusform>%1 cartella non è stata letta</numerusform>
            <numerusform>%1 cartelle non sono state lette</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SnapshotList</name>
    <message>
        <source>Snapshot of %1 deleted: %2 came back.</source>
        <translation>Istantanea del %1 eliminata: sono tornati liberi %2.</translation>
    </message>
    <message>
        <source>Snapshot of %1 deleted: little came back, %2.</source>
        <translation>Istantanea del %1 eliminata: è tornato libero poco spazio, %2.</translation>
    </message>
    <message>
        <source>The snapshot of %1 is no longer there: snapper or its cleanup deleted it first.</source>
        <translation>L’istantanea del %1 non c’è più: l’ha eliminata prima snapper o la sua pulizia automatica.</translation>
    </message>
    <message>
        <source>The snapshot of %1 is in use right now, for example mounted or read by a backup: try again when that&apos;s done.</source>
        <translation>L’istantanea del %1 è in uso in questo momento, per esempio montata o letta da un backup: riprova quando avrà finito.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete the snapshot of %1: %2</source>
        <translation>Impossibile eliminare l’istantanea del %1: %2</translation>
    </message>
    <message>
        <source>Available: %1</source>
        <translation>Disponibile: %1</translation>
    </message>
    <message>
        <source>Almost everything it held is still on the disk or in other snapshots. Available: %1</source>
        <translation>Quasi tutto ciò che conteneva è ancora sul disco o in altre istantanee. Disponibile: %1</translation>
    </message>
    <message>
        <source>snapper lets only root and the users and groups of its configuration see its snapshots.</source>
        <translation>snapper mostra le sue istantanee solo a root e agli utenti e ai gruppi della sua configurazione.</translation>
    </message>
    <message>
        <source>snapper has no such configuration.</source>
        <translation>snapper non ha questa configurazione.</translation>
    </message>
    <message>
        <source>snapper has no such snapshot.</source>
        <translation>snapper non ha questa istantanea.</translation>
    </message>
    <message>
        <source>snapper&apos;s service can&apos;t be reached.</source>
        <translation>Il servizio di snapper non è raggiungibile.</translation>
    </message>
    <message>
        <source>only an administrator can do that.</source>
        <translation>solo un amministratore può farlo.</translation>
    </message>
</context>
<context>
    <name>UDisksEjector</name>
    <message>
        <source>It isn&apos;t mounted any more.</source>
        <translation>Non è più montato.</translation>
    </message>
    <message>
        <source>It isn&apos;t a disk that can be ejected.</source>
        <translation>Non è un disco che si può espellere.</translation>
    </message>
    <message>
        <source>The disk service can&apos;t be reached.</source>
        <translation>Il servizio dei dischi non risponde.</translation>
    </message>
    <message>
        <source>The disk service doesn&apos;t know this disk.</source>
        <translation>Il servizio dei dischi non conosce questo disco.</translation>
    </message>
</context>
<context>
    <name>VolumeCard</name>
    <message>
        <source>%1 used · %2 available of %3</source>
        <translation>%1 usati · %2 disponibili su %3</translation>
    </message>
    <message>
        <source>%1 used · %2 purgeable · %3 available of %4</source>
        <translation>%1 usati · %2 eliminabili · %3 disponibili su %4</translation>
    </message>
</context>
<context>
    <name>hollowmere::AboutDialog</name>
    <message>
        <source>About Hollowmere</source>
        <translation>Informazioni su Hollowmere</translation>
    </message>
    <message>
        <source>Hollowmere</source>
        <translation>Hollowmere</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Riconoscimenti</translation>
    </message>
</context>
<context>
    <name>hollowmere::AdminStepsSheet</name>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Scan as Administrator</source>
        <translation>Analizza come amministratore</translation>
    </message>
    <message>
        <source>Hollowmere then also reads the folders the system hides from it: system files and the folders of the other users of this computer. It does so with a small helper that works as an administrator, %1. It reads only names and sizes, like the app.</source>
        <translation>Hollowmere legge così anche le cartelle che il sistema gli nasconde: i file di sistema e le cartelle degli altri utenti di questo computer. Lo fa con un piccolo assistente che lavora come amministratore, %1. Legge solo nomi e dimensioni, come l&apos;app.</translation>
    </message>
    <message>
        <source>The first time, you turn it on with your password. After that, one click is enough.</source>
        <translation>La prima volta lo attivi con la tua password. Dopo basta un clic.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>An Administrator Is Needed</source>
        <translation>Serve un amministratore</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can use Hollowmere as an administrator, because it then sees and moves the other users&apos; files too.</source>
        <translation>Solo un amministratore di questo computer può usare Hollowmere come amministratore, perché così vede e sposta anche i file degli altri utenti.</translation>
    </message>
    <message>
        <source>Log in with an administrator account, or ask whoever manages this computer.</source>
        <translation>Accedi con un account da amministratore, oppure chiedi a chi gestisce questo computer.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Turn On %1</source>
        <translation>Attiva %1</translation>
    </message>
    <message>
        <source>Choose Turn On: the system registers the helper of %1.</source>
        <translation>Scegli Attiva: il sistema registra l&apos;assistente di %1.</translation>
    </message>
    <message>
        <source>The system asks for your password.</source>
        <translation>Il sistema chiede la tua password.</translation>
    </message>
    <message>
        <source>Come back here: Hollowmere carries on by itself.</source>
        <translation>Torna qui: Hollowmere prosegue da solo.</translation>
    </message>
    <message>
        <source>Turn On</source>
        <translation>Attiva</translation>
    </message>
    <message>
        <source>First, Full Disk Access for %1</source>
        <translation>Prima, l&apos;accesso completo al disco per %1</translation>
    </message>
    <message>
        <source>Its administrator helper reads only what Hollowmere itself may read: the system checks both. Turn on Hollowmere in the Full Disk Access list first; its helper comes next.</source>
        <translation>Il suo assistente da amministratore legge solo ciò che Hollowmere stesso può leggere: il sistema li controlla entrambi. Attiva prima Hollowmere nell&apos;elenco dell&apos;accesso completo al disco; poi tocca al suo assistente.</translation>
    </message>
    <message>
        <source>Last Step: Full Disk Access for %1</source>
        <translation>Ultimo passaggio: accesso completo al disco per %1</translation>
    </message>
    <message>
        <source>The access you gave Hollowmere doesn&apos;t count for its administrator helper. Without its own, Hollowmere can&apos;t read the other users&apos; private folders: Desktop, Documents, Downloads, Mail.</source>
        <translation>L&apos;accesso che hai dato a Hollowmere non vale per il suo assistente da amministratore. Senza un accesso proprio, Hollowmere non può leggere le cartelle private degli altri utenti: Scrivania, Documenti, Scaricati, Mail.</translation>
    </message>
    <message>
        <source>Drag this icon into the Full Disk Access list.</source>
        <translation>Trascina questa icona nell&apos;elenco dell&apos;accesso completo al disco.</translation>
    </message>
    <message>
        <source>If you skip, the other users&apos; private folders stay closed. You can do it later.</source>
        <translation>Se salti questo passaggio, le cartelle private degli altri utenti restano chiuse. Puoi farlo più tardi.</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Salta</translation>
    </message>
    <message>
        <source>Open Full Disk Access</source>
        <translation>Apri l&apos;accesso completo al disco</translation>
    </message>
</context>
<context>
    <name>hollowmere::AppCommands</name>
    <message>
        <source>Choose a folder or a disk to scan.</source>
        <translation>Scegli una cartella o un disco da analizzare.</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Analizza</translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation>Esporta come CSV…</translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation>Valori separati da virgole (*.csv)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Scan Folder…</source>
        <translation>Analizza cartella…</translation>
    </message>
    <message>
        <source>Rescan This Folder</source>
        <translation>Analizza di nuovo questa cartella</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Rescan Everything</source>
        <translation>Analizza di nuovo tutto</translation>
    </message>
    <message>
        <source>Ctrl+Shift+R</source>
        <translation>Ctrl+Shift+R</translation>
    </message>
    <message>
        <source>Ctrl+Shift+E</source>
        <translation>Ctrl+Shift+E</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>Quit Hollowmere</source>
        <translation>Esci da Hollowmere</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>Add to Cleanup</source>
        <translation>Aggiungi alla pulizia</translation>
    </message>
    <message>
        <source>Ctrl+Backspace</source>
        <translation>Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation>Sposta nel Cestino…</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Visualizza</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Cartella</translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation>File più grandi</translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Vai</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Ctrl+[</source>
        <translation>Ctrl+[</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Ctrl+]</source>
        <translation>Ctrl+]</translation>
    </message>
    <message>
        <source>Enclosing Folder</source>
        <translation>Cartella superiore</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Open Selected Folder</source>
        <translation>Apri la cartella selezionata</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>Disks</source>
        <translation>Dischi</translation>
    </message>
    <message>
        <source>Ctrl+Shift+D</source>
        <translation>Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>Last Result</source>
        <translation>Ultimo risultato</translation>
    </message>
    <message>
        <source>Ctrl+Shift+L</source>
        <translation>Ctrl+Shift+L</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aiuto</translation>
    </message>
    <message>
        <source>Hollowmere Help</source>
        <translation>Guida di Hollowmere</translation>
    </message>
    <message>
        <source>Report a Problem…</source>
        <translation>Segnala un problema…</translation>
    </message>
    <message>
        <source>Buy Me a Coffee</source>
        <translation>Offrimi un caffè</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Condizioni d&apos;uso</translation>
    </message>
    <message>
        <source>About Hollowmere</source>
        <translation>Informazioni su Hollowmere</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annulla %1</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Impostazioni…</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>Open Scan…</source>
        <translation>Apri analisi…</translation>
    </message>
    <message>
        <source>Scan exports of ncdu, gdu or hollowmere-scan (*.json)</source>
        <translation>Analisi esportate da ncdu, gdu o hollowmere-scan (*.json)</translation>
    </message>
    <message>
        <source>Ctrl+Shift+O</source>
        <translation>Ctrl+Shift+O</translation>
    </message>
    <message>
        <source>Alt+Up</source>
        <translation>Alt+Up</translation>
    </message>
    <message>
        <source>Alt+Down</source>
        <translation>Alt+Down</translation>
    </message>
    <message>
        <source>Opening the scan…</source>
        <translation>Apertura dell’analisi…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>hollowmere::AppDelegate</name>
    <message>
        <source>Items are being moved to the Trash</source>
        <translation>Sto spostando degli elementi nel Cestino</translation>
    </message>
    <message>
        <source>If you quit now, some of them stay where they are.</source>
        <translation>Se esci ora, alcuni restano dove sono.</translation>
    </message>
    <message>
        <source>Keep Going</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Quit Anyway</source>
        <translation>Esci comunque</translation>
    </message>
</context>
<context>
    <name>hollowmere::AppModel</name>
    <message>
        <source>The scan failed.</source>
        <translation>L&apos;analisi non è riuscita.</translation>
    </message>
    <message>
        <source>“%1”: %2 in %3</source>
        <translation>“%1”: %2 in %3</translation>
    </message>
    <message>
        <source>Scan finished</source>
        <translation>Analisi terminata</translation>
    </message>
    <message>
        <source>Rescan as Administrator</source>
        <translation>Analizza di nuovo come amministratore</translation>
    </message>
    <message>
        <source>Scan as Administrator</source>
        <translation>Analizza come amministratore</translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation>Analizza come amministratore…</translation>
    </message>
    <message>
        <source>%1s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1m %2s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t read “%1”: %2.</source>
        <translation>Hollowmere non è riuscito a leggere “%1”: %2.</translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t open “%1”: %2.</source>
        <translation>Hollowmere non è riuscito ad aprire “%1”: %2.</translation>
    </message>
</context>
<context>
    <name>hollowmere::CenterLabel</name>
    <message>
        <source>↑ Click to go up</source>
        <translation>↑ Fai clic per salire</translation>
    </message>
</context>
<context>
    <name>hollowmere::CleanupBar</name>
    <message>
        <source>Cleanup</source>
        <translation>Pulizia</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Drag files and folders here to clean them up</source>
        <translation>Trascina qui file e cartelle da eliminare</translation>
    </message>
    <message>
        <source>Or choose Add to Cleanup in an item&apos;s menu (%1).</source>
        <translation>Oppure scegli Aggiungi alla pulizia nel menu di un elemento (%1).</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Togli tutto</translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation>Sposta nel Cestino…</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Sposta nel Cestino</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>hollowmere::CleanupChip</name>
    <message>
        <source>Remove from Cleanup</source>
        <translation>Togli dalla pulizia</translation>
    </message>
    <message>
        <source>Remove “%1” from Cleanup</source>
        <translation>Togli “%1” dalla pulizia</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
</context>
<context>
    <name>hollowmere::Explanation</name>
    <message>
        <source>Not scanned</source>
        <translation>Non analizzato</translation>
    </message>
    <message>
        <source>Purgeable</source>
        <translation>Eliminabile</translation>
    </message>
    <message>
        <source>As an administrator Hollowmere read almost everything, but not the private folders of the other users: Desktop, Documents, Downloads and Mail. Hollowmere Helper doesn&apos;t have Full Disk Access.</source>
        <translation>Come amministratore Hollowmere ha letto quasi tutto, ma non le cartelle private degli altri utenti: Scrivania, Documenti, Scaricati e Mail. Hollowmere Helper non ha l&apos;accesso completo al disco.</translation>
    </message>
    <message>
        <source>Give Access…</source>
        <translation>Dai l&apos;accesso…</translation>
    </message>
    <message>
        <source>Here it&apos;s zero: Hollowmere read almost everything. As an administrator it also reads system caches and the folders of the other users of this computer.</source>
        <translation>Qui è zero: Hollowmere ha letto quasi tutto. Come amministratore legge anche le cache di sistema e le cartelle degli altri utenti di questo computer.</translation>
    </message>
    <message>
        <source>Space in use in folders Hollowmere couldn&apos;t read. For example:</source>
        <translation>Spazio occupato in cartelle che Hollowmere non ha potuto leggere. Per esempio:</translation>
    </message>
    <message>
        <source>As an administrator Hollowmere reads almost all of them.</source>
        <translation>Come amministratore Hollowmere le legge quasi tutte.</translation>
    </message>
    <message>
        <source>Some of them need Full Disk Access for Hollowmere.</source>
        <translation>Alcune richiedono l&apos;accesso completo al disco per Hollowmere.</translation>
    </message>
    <message>
        <source>Open Full Disk Access</source>
        <translation>Apri l&apos;accesso completo al disco</translation>
    </message>
    <message>
        <source>Show Snapshots…</source>
        <translation>Mostra istantanee…</translation>
    </message>
    <message>
        <source>Reserved by the system</source>
        <translation>Riservato dal sistema</translation>
    </message>
    <message>
        <source>Snapshots of this disk may hold part of it: their files are not counted, as they share them with the ones you use.</source>
        <translation>Una parte potrebbe essere occupata dalle istantanee di questo disco: i loro file non vengono contati, perché li condividono con quelli che usi.</translation>
    </message>
    <message>
        <source>Space Hollowmere doesn&apos;t read even as an administrator: folders that refuse even root, such as other users&apos; FUSE mounts, and the disk&apos;s own data.</source>
        <translation>Spazio che Hollowmere non legge nemmeno come amministratore: cartelle che rifiutano perfino root, come i mount FUSE di altri utenti, e i dati propri del disco.</translation>
    </message>
    <message>
        <source>Even for an administrator, folders that refuse root stay closed, such as other users&apos; FUSE mounts and network folders. In the list they have a lock and no size.</source>
        <translation>Anche per un amministratore restano chiuse le cartelle che rifiutano root, come i mount FUSE di altri utenti e le cartelle di rete. Nell’elenco hanno un lucchetto e nessuna dimensione.</translation>
    </message>
    <message>
        <source>Space only snapshots of this disk hold: files changed or deleted since a snapshot was taken. Old snapshots are deleted on a schedule.</source>
        <translation>Spazio occupato solo dalle istantanee di questo disco: file modificati o eliminati dopo che un’istantanea è stata creata. Le istantanee vecchie vengono eliminate secondo una pianificazione.</translation>
    </message>
    <message>
        <source>About %1 of it are files Hollowmere already counted in Files and folders. So as not to count them twice, the bar shows only the rest: %2.</source>
        <translation>Circa %1 sono file che Hollowmere ha già contato in File e cartelle. Per non contarli due volte, la barra mostra solo il resto: %2.</translation>
    </message>
    <message>
        <source>Deleting a snapshot frees only what no other snapshot still holds.</source>
        <translation>Eliminare un’istantanea libera solo ciò che nessun’altra istantanea conserva ancora.</translation>
    </message>
    <message>
        <source>You can delete snapshots yourself, one at a time: you can no longer go back to that moment.</source>
        <translation>Puoi eliminare le istantanee tu stesso, una alla volta: non potrai più tornare a quel momento.</translation>
    </message>
    <message>
        <source>Space the file system keeps for the administrator and for its own use, so that the system still works when the disk fills up. No folder holds it.</source>
        <translation>Spazio che il file system tiene da parte per l’amministratore e per il proprio uso, così il sistema funziona anche quando il disco si riempie. Nessuna cartella lo contiene.</translation>
    </message>
    <message>
        <source>This is why the disk is full before the used space reaches the total: ordinary programs can write only into the available space.</source>
        <translation>Per questo il disco risulta pieno prima che lo spazio usato arrivi al totale: i programmi comuni possono scrivere solo nello spazio disponibile.</translation>
    </message>
</context>
<context>
    <name>hollowmere::HelperClient</name>
    <message>
        <source>Hollowmere Helper</source>
        <translation>Hollowmere Helper</translation>
    </message>
</context>
<context>
    <name>hollowmere::ItemListView</name>
    <message>
        <source>Scanned as Administrator</source>
        <translation>Analizzato come amministratore</translation>
    </message>
    <message>
        <source>Items in “%1”</source>
        <translation>Elementi in “%1”</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Accesso negato</translation>
    </message>
    <message>
        <source>This folder is empty</source>
        <translation>Questa cartella è vuota</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostra</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>Mostra %1</translation>
    </message>
    <message>
        <source>List the small items one by one</source>
        <translation>Elenca gli elementi piccoli uno per uno</translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation>Analizza come amministratore…</translation>
    </message>
</context>
<context>
    <name>hollowmere::ItemRowDelegate</name>
    <message>
        <source>In the cleanup tray</source>
        <translation>Nella pulizia</translation>
    </message>
</context>
<context>
    <name>hollowmere::LargestFilesView</name>
    <message>
        <source>Videos</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Archivi</translation>
    </message>
    <message>
        <source>Disk Images</source>
        <translation>Immagini disco</translation>
    </message>
    <message>
        <source>Installers</source>
        <translation>Programmi di installazione</translation>
    </message>
    <message>
        <source>Apps</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation>File più grandi</translation>
    </message>
    <message>
        <source>In all of “%1”</source>
        <translation>In tutto “%1”</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>All Kinds</source>
        <translation>Tutti i tipi</translation>
    </message>
    <message>
        <source>No files of this kind</source>
        <translation>Nessun file di questo tipo</translation>
    </message>
</context>
<context>
    <name>hollowmere::ListPane</name>
    <message>
        <source>List</source>
        <translation>Elenco</translation>
    </message>
    <message>
        <source>List: %1</source>
        <translation>Elenco: %1</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Cartella</translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation>File più grandi</translation>
    </message>
</context>
<context>
    <name>hollowmere::MainView</name>
    <message>
        <source>Couldn&apos;t scan</source>
        <translation>Analisi non riuscita</translation>
    </message>
    <message>
        <source>Allow Full Disk Access for a complete result?</source>
        <translation>Consentire l&apos;accesso completo al disco per un risultato completo?</translation>
    </message>
    <message>
        <source>Without it, the system hides some folders from Hollowmere, and may ask about Desktop, Documents and other folders during the scan. Their space shows as not scanned.</source>
        <translation>Senza di esso il sistema nasconde alcune cartelle a Hollowmere e durante l&apos;analisi potrebbe chiedere il permesso per Scrivania, Documenti e altre cartelle. Il loro spazio appare come non analizzato.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Apri le impostazioni di sistema</translation>
    </message>
    <message>
        <source>Scan Anyway</source>
        <translation>Analizza comunque</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>hollowmere::MainWindow</name>
    <message>
        <source>Hollowmere</source>
        <translation>Hollowmere</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barra degli strumenti</translation>
    </message>
</context>
<context>
    <name>hollowmere::MapView</name>
    <message>
        <source>Map of “%1”</source>
        <translation>Mappa di “%1”</translation>
    </message>
    <message>
        <source>The list beside the map shows the same items.</source>
        <translation>L&apos;elenco accanto alla mappa mostra gli stessi elementi.</translation>
    </message>
</context>
<context>
    <name>hollowmere::PathBar</name>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
</context>
<context>
    <name>hollowmere::PreviewWindow</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 di %2</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Cartella</translation>
    </message>
    <message>
        <source>Not there any more</source>
        <translation>Non c’è più</translation>
    </message>
</context>
<context>
    <name>hollowmere::ProblemReportAlert</name>
    <message>
        <source>Report a Problem</source>
        <translation>Segnala un problema</translation>
    </message>
    <message>
        <source>Write Email</source>
        <translation>Scrivi email</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Copia indirizzo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>The email already includes:</source>
        <translation>L&apos;email contiene già:</translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportListModel</name>
    <message>
        <source>The system didn&apos;t let Hollowmere read this folder. Scan as an administrator to see it.</source>
        <translation>Il sistema non ha permesso a Hollowmere di leggere questa cartella. Analizza come amministratore per vederla.</translation>
    </message>
    <message>
        <source>Hollowmere Helper doesn&apos;t have Full Disk Access.</source>
        <translation>Hollowmere Helper non ha l&apos;accesso completo al disco.</translation>
    </message>
    <message>
        <source>The system protects this folder even from administrators.</source>
        <translation>Il sistema protegge questa cartella anche dagli amministratori.</translation>
    </message>
    <message>
        <source>Read as an administrator: </source>
        <translation>Letto come amministratore: </translation>
    </message>
    <message>
        <source>Another disk is mounted here. Scan it from the start page.</source>
        <translation>Qui è montato un altro disco. Analizzalo dalla pagina iniziale.</translation>
    </message>
    <message>
        <source>Stored in the cloud, not on this computer.</source>
        <translation>Archiviato nel cloud, non su questo computer.</translation>
    </message>
    <message>
        <source>Another name for a file counted elsewhere.</source>
        <translation>Un altro nome di un file contato altrove.</translation>
    </message>
    <message>
        <source>Part of “%1”: it goes to the Trash only as a whole.</source>
        <translation>Fa parte di “%1”: va nel Cestino solo tutto insieme.</translation>
    </message>
    <message>
        <source>The system needs this folder: it stays out of the cleanup.</source>
        <translation>Il sistema ha bisogno di questa cartella: resta fuori dalla pulizia.</translation>
    </message>
    <message>
        <source>%1, size unknown: this folder couldn&apos;t be read</source>
        <translation>%1, dimensione sconosciuta: non è stato possibile leggere questa cartella</translation>
    </message>
    <message>
        <source>A snapshot of this disk: it shares its files with the ones counted here, so it isn&apos;t scanned.</source>
        <translation>Un’istantanea di questo disco: condivide i suoi file con quelli contati qui, quindi non viene analizzata.</translation>
    </message>
    <message>
        <source>This is the folder you scanned. To clean it up, scan the folder that holds it.</source>
        <translation>Questa è la cartella che hai analizzato. Per fare pulizia al suo interno, analizza la cartella che la contiene.</translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportModel</name>
    <message>
        <source>Move to Trash</source>
        <translation>Sposta nel Cestino</translation>
    </message>
    <message>
        <source>They take up %1.</source>
        <translation>Occupano %1.</translation>
    </message>
    <message>
        <source>“%1” holds files that are only in the cloud: moving it to the Trash takes them out of the cloud too.</source>
        <translation>“%1” contiene file che sono solo nel cloud: spostarlo nel Cestino li toglie anche dal cloud.</translation>
    </message>
    <message>
        <source>%1 items hold files that are only in the cloud: moving them to the Trash takes those files out of the cloud too.</source>
        <translation>%1 elementi contengono file che sono solo nel cloud: spostarli nel Cestino toglie quei file anche dal cloud.</translation>
    </message>
    <message>
        <source>“%1” is in %2&apos;s home folder: it goes to %2&apos;s Trash, and the space comes back when %2 empties it.</source>
        <translation>“%1” è nella cartella Inizio di %2: va nel Cestino di %2 e lo spazio torna libero quando %2 lo svuota.</translation>
    </message>
    <message>
        <source>%1 items are in %2&apos;s home folder: they go to %2&apos;s Trash, and the space comes back when %2 empties it.</source>
        <translation>%1 elementi sono nella cartella Inizio di %2: vanno nel Cestino di %2 e lo spazio torna libero quando %2 lo svuota.</translation>
    </message>
    <message numerus="yes">
        <source>%1 system items go to your Trash.</source>
        <translation>
            <numerusform>%1 elemento di sistema va nel tuo Cestino.</numerusform>
            <numerusform>%1 elementi di sistema vanno nel tuo Cestino.</numerusform>
        </translation>
    </message>
    <message>
        <source>You can undo with %1, or put them back from the Trash until you empty it.</source>
        <translation>Puoi annullare con %1, oppure ripristinarli dal Cestino finché non lo svuoti.</translation>
    </message>
    <message>
        <source>The file manager&apos;s Put Back can&apos;t return it: use %1 or Undo in Hollowmere.</source>
        <translation>Il Ripristina del file manager non può riportarlo indietro: usa %1 o Annulla in Hollowmere.</translation>
    </message>
    <message>
        <source>The file manager&apos;s Put Back can&apos;t return them: use %1 or Undo in Hollowmere.</source>
        <translation>Il Ripristina del file manager non può riportarli indietro: usa %1 o Annulla in Hollowmere.</translation>
    </message>
    <message>
        <source>For the items moved as an administrator the file manager has no Put Back: use %1 or Undo in Hollowmere.</source>
        <translation>Per gli elementi spostati come amministratore il file manager non ha Ripristina: usa %1 o Annulla in Hollowmere.</translation>
    </message>
    <message>
        <source>Scan as Administrator…</source>
        <translation>Analizza come amministratore…</translation>
    </message>
    <message>
        <source>Hollowmere couldn&apos;t read “%1”: %2.</source>
        <translation>Hollowmere non è riuscito a leggere “%1”: %2.</translation>
    </message>
    <message>
        <source>“%1” is no longer there: it was moved or deleted outside Hollowmere.</source>
        <translation>“%1” non c&apos;è più: è stato spostato o eliminato fuori da Hollowmere.</translation>
    </message>
    <message>
        <source>This folder didn&apos;t answer, so the scan left it out.</source>
        <translation>Questa cartella non ha risposto, quindi l’analisi l’ha tralasciata.</translation>
    </message>
    <message>
        <source>This scan was opened from a file: its items are not on this computer, so Hollowmere can&apos;t move, rescan or show them here.</source>
        <translation>Questa analisi è stata aperta da un file: i suoi elementi non sono su questo computer, quindi Hollowmere non può spostarli, analizzarli di nuovo né mostrarli qui.</translation>
    </message>
    <message>
        <source>Scanned on %1</source>
        <translation>Analizzato il %1</translation>
    </message>
    <message>
        <source>Scanned by %1 on %2</source>
        <translation>Analizzato da %1 il %2</translation>
    </message>
    <message>
        <source>Opened from a file</source>
        <translation>Aperto da un file</translation>
    </message>
    <message>
        <source>Scanned by %1</source>
        <translation>Analizzato da %1</translation>
    </message>
    <message>
        <source>%1 · %2 · %3</source>
        <translation>%1 · %2 · %3</translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportView</name>
    <message>
        <source>Disks</source>
        <translation>Dischi</translation>
    </message>
    <message>
        <source>Back to the disks</source>
        <translation>Torna ai dischi</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Enclosing Folder</source>
        <translation>Cartella superiore</translation>
    </message>
    <message>
        <source>Enclosing folder (%1)</source>
        <translation>Cartella superiore (%1)</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Analizza di nuovo</translation>
    </message>
    <message>
        <source>Rescan this folder</source>
        <translation>Analizza di nuovo questa cartella</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation>Esporta come CSV…</translation>
    </message>
    <message>
        <source>Rescan Everything</source>
        <translation>Analizza di nuovo tutto</translation>
    </message>
    <message>
        <source>Rescan This Folder</source>
        <translation>Analizza di nuovo questa cartella</translation>
    </message>
</context>
<context>
    <name>hollowmere::RescanningIndicator</name>
    <message>
        <source>Rescanning…</source>
        <translation>Nuova analisi in corso…</translation>
    </message>
</context>
<context>
    <name>hollowmere::ScanningView</name>
    <message>
        <source>Scanning “%1”…</source>
        <translation>Analisi di “%1” in corso…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Scanning…</source>
        <translation>Analisi in corso…</translation>
    </message>
</context>
<context>
    <name>hollowmere::SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Hollowmere</source>
        <translation>Hollowmere</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Sezioni</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generali</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Permessi</translation>
    </message>
    <message>
        <source>Sizes</source>
        <translation>Dimensioni</translation>
    </message>
    <message>
        <source>Every size is the space files take on the disk, which can be a little more than their length.</source>
        <translation>Ogni dimensione è lo spazio che i file occupano sul disco, che può essere un po&apos; più della loro lunghezza.</translation>
    </message>
    <message>
        <source>Notify me when a scan finishes in the background</source>
        <translation>Avvisami quando un&apos;analisi termina in background</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifiche</translation>
    </message>
    <message>
        <source>Moved to the Trash with Hollowmere</source>
        <translation>Spostato nel Cestino con Hollowmere</translation>
    </message>
    <message>
        <source>Space Freed</source>
        <translation>Spazio liberato</translation>
    </message>
    <message>
        <source>The space frees up when you empty the Trash. What you put back with Undo doesn&apos;t count.</source>
        <translation>Lo spazio si libera quando svuoti il Cestino. Ciò che ripristini con Annulla non conta.</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Cerca aggiornamenti automaticamente</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Controlla ora</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aggiornamenti</translation>
    </message>
    <message>
        <source>Once a day Hollowmere downloads the list of its versions from its web site. The request carries the versions of Hollowmere and of its update component, and the language Hollowmere runs in.</source>
        <translation>Una volta al giorno Hollowmere scarica dal suo sito web l&apos;elenco delle sue versioni. La richiesta contiene le versioni di Hollowmere e del suo componente di aggiornamento, e la lingua in cui funziona Hollowmere.</translation>
    </message>
    <message>
        <source>Language, how sizes are counted, notifications, space freed and application information.</source>
        <translation>Lingua, come si contano le dimensioni, notifiche, spazio liberato e informazioni sull&apos;applicazione.</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>Relaunch Now</source>
        <translation>Riavvia ora</translation>
    </message>
    <message>
        <source>Hollowmere changes language when it relaunches.</source>
        <translation>Hollowmere cambia lingua al prossimo avvio.</translation>
    </message>
    <message>
        <source>The result on show is lost: scan again after the relaunch.</source>
        <translation>Il risultato mostrato andrà perso: analizza di nuovo dopo il riavvio.</translation>
    </message>
    <message>
        <source>Without a choice here, Hollowmere follows the language of your desktop.</source>
        <translation>Senza una scelta qui, Hollowmere segue la lingua del tuo desktop.</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versione</translation>
    </message>
    <message>
        <source>Hollowmere is free. If you&apos;d like to support the project and help us keep it maintained, you can buy us a coffee.</source>
        <translation>Hollowmere è gratuito. Se vuoi sostenere il progetto e aiutarci a mantenerlo, puoi offrirci un caffè.</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Applicazione</translation>
    </message>
    <message>
        <source>Lets an administrator scan every folder of this computer, including other users&apos; folders and the system&apos;s, and move their items to the Trash. Hollowmere reads names and sizes only, never what&apos;s inside your files.</source>
        <translation>Permette a un amministratore di analizzare ogni cartella di questo computer, comprese quelle degli altri utenti e del sistema, e di spostarne gli elementi nel Cestino. Hollowmere legge solo nomi e dimensioni, mai il contenuto dei tuoi file.</translation>
    </message>
    <message>
        <source>Turn On…</source>
        <translation>Attiva…</translation>
    </message>
    <message>
        <source>Turn Off…</source>
        <translation>Disattiva…</translation>
    </message>
    <message>
        <source>Scanning as an Administrator</source>
        <translation>Analisi come amministratore</translation>
    </message>
    <message>
        <source>Without it, Hollowmere still scans every folder you can open: what only an administrator can read shows as not scanned. Turning it on or off asks for an administrator&apos;s password.</source>
        <translation>Senza di esso, Hollowmere analizza comunque ogni cartella che puoi aprire: ciò che solo un amministratore può leggere appare come non analizzato. Per attivarlo o disattivarlo serve la password di un amministratore.</translation>
    </message>
    <message>
        <source>What Hollowmere may read on this computer.</source>
        <translation>Che cosa può leggere Hollowmere su questo computer.</translation>
    </message>
    <message>
        <source>Turned on</source>
        <translation>Attivo</translation>
    </message>
    <message>
        <source>Turned off</source>
        <translation>Non attivo</translation>
    </message>
    <message>
        <source>Not available in this copy of Hollowmere</source>
        <translation>Non disponibile in questa copia di Hollowmere</translation>
    </message>
</context>
<context>
    <name>hollowmere::SnapshotsSheet</name>
    <message>
        <source>Snapshots of %1</source>
        <translation>Istantanee di %1</translation>
    </message>
    <message>
        <source>Delete the snapshot “%1”?</source>
        <translation>Eliminare l’istantanea “%1”?</translation>
    </message>
    <message>
        <source>Delete the snapshot of %1 at %2?</source>
        <translation>Eliminare l’istantanea del %1 alle %2?</translation>
    </message>
    <message>
        <source>This can&apos;t be undone: snapper will no longer be able to bring files back to how they were at that moment. Backups kept elsewhere don&apos;t change.</source>
        <translation>Non si può annullare: snapper non potrà più riportare i file a com’erano in quel momento. I backup conservati altrove non cambiano.</translation>
    </message>
    <message>
        <source>How much space comes back is known only afterwards.</source>
        <translation>Quanto spazio torna libero si saprà solo dopo.</translation>
    </message>
    <message>
        <source>snapper takes them before and after changes to the system and on a timetable, and its cleanup deletes older ones by itself. Each one can bring files back to how they were at that moment, and keeps their space while they differ from today&apos;s.</source>
        <translation>snapper le crea prima e dopo le modifiche al sistema e a orari stabiliti, e la sua pulizia automatica elimina da sola le più vecchie. Ognuna può riportare i file a com’erano in quel momento, e ne occupa lo spazio finché sono diversi da quelli di oggi.</translation>
    </message>
    <message>
        <source>Only an administrator can delete snapshots.</source>
        <translation>Solo un amministratore può eliminare le istantanee.</translation>
    </message>
    <message>
        <source>snapper · %1</source>
        <translation>snapper · %1</translation>
    </message>
    <message>
        <source>No snapshots that snapper&apos;s cleanup deletes.</source>
        <translation>Nessuna istantanea eliminata dalla pulizia automatica di snapper.</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>In use right now, for example mounted or read by a backup: it can be deleted when that&apos;s done.</source>
        <translation>In uso in questo momento, per esempio montata o letta da un backup: si potrà eliminare quando avrà finito.</translation>
    </message>
    <message>
        <source>holds %1 alone</source>
        <translation>occupa da sola %1</translation>
    </message>
    <message>
        <source>size unknown</source>
        <translation>dimensione sconosciuta</translation>
    </message>
    <message>
        <source>Deleting</source>
        <translation>Eliminazione</translation>
    </message>
    <message>
        <source>btrfs is freeing the space…</source>
        <translation>btrfs sta liberando lo spazio…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Elimina…</translation>
    </message>
    <message>
        <source>Delete the snapshot of %1</source>
        <translation>Elimina l’istantanea del %1</translation>
    </message>
    <message>
        <source>%1, the running system</source>
        <translation>%1, il sistema in esecuzione</translation>
    </message>
    <message>
        <source>The system starts from this snapshot: it can&apos;t be deleted.</source>
        <translation>Il sistema si avvia da questa istantanea: non si può eliminare.</translation>
    </message>
    <message>
        <source>Delete Snapshot</source>
        <translation>Elimina istantanea</translation>
    </message>
</context>
<context>
    <name>hollowmere::SpaceSummary</name>
    <message>
        <source>What is this?</source>
        <translation>Che cos&apos;è?</translation>
    </message>
    <message>
        <source>Files and folders</source>
        <translation>File e cartelle</translation>
    </message>
    <message>
        <source>Moved to the Trash</source>
        <translation>Spostato nel Cestino</translation>
    </message>
    <message>
        <source>Not scanned</source>
        <translation>Non analizzato</translation>
    </message>
    <message>
        <source>Purgeable</source>
        <translation>Eliminabile</translation>
    </message>
    <message>
        <source>Show…</source>
        <translation>Mostra…</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Disponibile</translation>
    </message>
    <message numerus="yes">
        <source>%1 snapshots</source>
        <translation>
            <numerusform>%1 istantanea</numerusform>
            <numerusform>%1 istantanee</numerusform>
        </translation>
    </message>
    <message>
        <source>Reserved by the system</source>
        <translation>Riservato dal sistema</translation>
    </message>
</context>
<context>
    <name>hollowmere::StartView</name>
    <message>
        <source>Scan Folder…</source>
        <translation>Analizza cartella…</translation>
    </message>
    <message>
        <source>Choose a folder to scan</source>
        <translation>Scegli una cartella da analizzare</translation>
    </message>
    <message>
        <source>What takes up space?</source>
        <translation>Che cosa occupa spazio?</translation>
    </message>
    <message>
        <source>Scan a disk or a folder, then move what you don&apos;t need to the Trash. Drop a folder anywhere in this window to scan it.</source>
        <translation>Analizza un disco o una cartella, poi sposta nel Cestino ciò che non ti serve. Trascina una cartella in un punto qualsiasi di questa finestra per analizzarla.</translation>
    </message>
    <message>
        <source>Hollowmere can&apos;t see every folder</source>
        <translation>Hollowmere non vede tutte le cartelle</translation>
    </message>
    <message>
        <source>Allow Full Disk Access to scan the whole startup disk. Hollowmere only reads names and sizes, never what&apos;s inside your files. If you just allowed it, quit and reopen Hollowmere.</source>
        <translation>Consenti l&apos;accesso completo al disco per analizzare tutto il disco di avvio. Hollowmere legge solo nomi e dimensioni, mai il contenuto dei tuoi file. Se l&apos;hai appena consentito, esci e riapri Hollowmere.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Apri le impostazioni di sistema</translation>
    </message>
    <message>
        <source>Disks</source>
        <translation>Dischi</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Cartelle</translation>
    </message>
    <message>
        <source>A Folder</source>
        <translation>Una cartella</translation>
    </message>
    <message>
        <source>Your home folder, a project, Downloads: any folder, or drop one here.</source>
        <translation>La tua cartella Inizio, un progetto, Scaricati: qualsiasi cartella, oppure trascinane una qui.</translation>
    </message>
    <message>
        <source>Scan Folder as Administrator…</source>
        <translation>Analizza cartella come amministratore…</translation>
    </message>
    <message>
        <source>Choose a disk or a folder</source>
        <translation>Scegli un disco o una cartella</translation>
    </message>
    <message>
        <source>Last Result</source>
        <translation>Ultimo risultato</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Dimentica</translation>
    </message>
    <message>
        <source>Show Result</source>
        <translation>Mostra risultato</translation>
    </message>
</context>
<context>
    <name>hollowmere::TermsView</name>
    <message>
        <source>Hollowmere</source>
        <translation>Hollowmere</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Condizioni d&apos;uso</translation>
    </message>
    <message>
        <source>Hollowmere is free. Before you use it, read and accept the terms of use.</source>
        <translation>Hollowmere è gratuito. Prima di usarlo, leggi e accetta le condizioni d&apos;uso.</translation>
    </message>
    <message>
        <source>Read the Terms of Use</source>
        <translation>Leggi le condizioni d&apos;uso</translation>
    </message>
    <message>
        <source>I have read and accept the terms of use.</source>
        <translation>Ho letto e accetto le condizioni d&apos;uso.</translation>
    </message>
    <message>
        <source>I specifically approve the Warranty and Liability section (articles 1341 and 1342 of the Italian Civil Code).</source>
        <translation>Approvo specificamente la sezione Garanzia e responsabilità (articoli 1341 e 1342 del Codice civile).</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>Warranty and Liability</source>
        <translation>Garanzia e responsabilità</translation>
    </message>
    <message>
        <source>Hollowmere is distributed for free in the hope that it will be useful, but as is and without warranties. We aren&apos;t liable for damages arising from its use, including data loss. This exclusion applies to the extent permitted by law and doesn&apos;t affect your rights as a consumer.</source>
        <translation>Hollowmere è distribuito gratuitamente nella speranza che sia utile, ma così com&apos;è e senza alcuna garanzia. Non rispondiamo dei danni derivanti dal suo uso, compresa la perdita di dati. Questa esclusione vale nei limiti consentiti dalla legge e non pregiudica i tuoi diritti di consumatore.</translation>
    </message>
</context>
<context>
    <name>hollowmere::TipPromptView</name>
    <message>
        <source>Thank you for using Hollowmere</source>
        <translation>Grazie per aver usato Hollowmere</translation>
    </message>
    <message>
        <source>You moved %1 to the Trash. Hollowmere is free: if it helped, you can support the project by buying me a coffee.</source>
        <translation>Hai spostato %1 nel Cestino. Hollowmere è gratuito: se ti è stato utile, puoi sostenere il progetto offrendomi un caffè.</translation>
    </message>
    <message>
        <source>Buy me a coffee: leave a tip on Ko-fi</source>
        <translation>Offrimi un caffè: lascia una mancia su Ko-fi</translation>
    </message>
    <message>
        <source>Opens Ko-fi in your browser.</source>
        <translation>Apre Ko-fi nel browser.</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Non ora</translation>
    </message>
</context>
<context>
    <name>hollowmere::VolumeCard</name>
    <message>
        <source>Startup disk</source>
        <translation>Disco di avvio</translation>
    </message>
    <message>
        <source>Internal disk</source>
        <translation>Disco interno</translation>
    </message>
    <message>
        <source>External disk</source>
        <translation>Disco esterno</translation>
    </message>
    <message>
        <source>Network disk</source>
        <translation>Disco di rete</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Analizza</translation>
    </message>
    <message>
        <source>Scan %1</source>
        <translation>Analizza %1</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>Eject “%1”</source>
        <translation>Espelli “%1”</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>See what takes space on your disks and clean it up.</source>
        <translation>Scopri cosa occupa spazio sui tuoi dischi e fai pulizia.</translation>
    </message>
    <message>
        <source>Folders or file:// URLs to scan.</source>
        <translation>Cartelle o URL file:// da analizzare.</translation>
    </message>
</context>
</TS>
