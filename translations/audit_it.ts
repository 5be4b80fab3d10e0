<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Verifica aggiornamenti</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>Informazioni su Qt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>An update is available. Do you want to download and install it?</source>
        <translation>È disponibile un aggiornamento. Scaricarlo e installarlo?</translation>
    </message>
    <message>
        <source>No update available</source>
        <translation>Nessun aggiornamento disponibile</translation>
    </message>
    <message>
        <source>The update could not be verified</source>
        <translation>Non è stato possibile verificare l&apos;aggiornamento</translation>
    </message>
    <message>
        <source>No update server is configured</source>
        <translation>Nessun server di aggiornamento configurato</translation>
    </message>
    <message>
        <source>The update server did not answer in time</source>
        <translation>Il server di aggiornamento non ha risposto in tempo</translation>
    </message>
</context>
<context>
    <name>Archive</name>
    <message>
        <source>Archive %1: %2</source>
        <translation>Archivio %1: %2</translation>
    </message>
    <message>
        <source>Archive %1: the SQLite driver of Qt is missing.</source>
        <translation>Archivio %1: manca il driver SQLite di Qt.</translation>
    </message>
    <message>
        <source>Archive %1: not a file.</source>
        <translation>Archivio %1: non è un file.</translation>
    </message>
    <message>
        <source>Archive %1 is not a database; it is left as it is.</source>
        <translation>L&apos;archivio %1 non è un database; viene lasciato com&apos;è.</translation>
    </message>
    <message>
        <source>Archive %1: the PostgreSQL driver of Qt is missing.</source>
        <translation>Archivio %1: manca il driver PostgreSQL di Qt.</translation>
    </message>
    <message>
        <source>Archive %1: not a valid address.</source>
        <translation>Archivio %1: indirizzo non valido.</translation>
    </message>
    <message>
        <source>Archive %1 is not an archive of Corvatex Audit; it is left as it is.</source>
        <translation>L&apos;archivio %1 non è un archivio di Corvatex Audit; viene lasciato com&apos;è.</translation>
    </message>
    <message>
        <source>Archive %1 was written by a newer version of Corvatex Audit; it is left as it is.</source>
        <translation>L&apos;archivio %1 è stato scritto da una versione più recente di Corvatex Audit; viene lasciato com&apos;è.</translation>
    </message>
    <message>
        <source>Archive %1 is read-only and cannot be prepared.</source>
        <translation>L&apos;archivio %1 è di sola lettura e non può essere preparato.</translation>
    </message>
    <message>
        <source>The archive is not open.</source>
        <translation>L&apos;archivio non è aperto.</translation>
    </message>
    <message>
        <source>Archive %1 is read-only.</source>
        <translation>L&apos;archivio %1 è di sola lettura.</translation>
    </message>
    <message>
        <source>Lock %1 is not in the archive.</source>
        <translation>La serratura %1 non è nell&apos;archivio.</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numero di serie</translation>
    </message>
    <message>
        <source>Lock name</source>
        <translation>Nome serratura</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Eventi</translation>
    </message>
    <message>
        <source>First event</source>
        <translation>Primo evento</translation>
    </message>
    <message>
        <source>Last event</source>
        <translation>Ultimo evento</translation>
    </message>
    <message>
        <source>Last download</source>
        <translation>Ultimo scaricamento</translation>
    </message>
    <message>
        <source>Events missing between these dates</source>
        <translation>Eventi mancanti tra queste date</translation>
    </message>
    <message>
        <source>Archive %1 is busy: another program is holding it. Try again in a moment.</source>
        <translation>L&apos;archivio %1 è occupato: un altro programma lo sta usando. Riprovare tra poco.</translation>
    </message>
    <message>
        <source>Archive %1 is damaged and could not be read to the end: %2</source>
        <translation>L&apos;archivio %1 è danneggiato e non è stato possibile leggerlo fino alla fine: %2</translation>
    </message>
    <message>
        <source>Archive %1 could not be read to the end: %2</source>
        <translation>Non è stato possibile leggere l&apos;archivio %1 fino alla fine: %2</translation>
    </message>
    <message>
        <source>Archive %1: cancelled.</source>
        <translation>Archivio %1: annullato.</translation>
    </message>
    <message>
        <source>Archive %1 must be brought forward by its owner before audits can be added.</source>
        <translation>L&apos;archivio %1 deve essere aggiornato dal suo proprietario prima di aggiungere audit.</translation>
    </message>
    <message>
        <source>its stored blocks are missing or of the wrong size</source>
        <translation>i suoi blocchi salvati mancano o hanno una dimensione errata</translation>
    </message>
    <message>
        <source>its stored blocks do not match its digest</source>
        <translation>i suoi blocchi salvati non corrispondono alla sua impronta</translation>
    </message>
    <message>
        <source>its stored blocks cannot be decoded</source>
        <translation>i suoi blocchi salvati non si possono decodificare</translation>
    </message>
    <message>
        <source>events of stream %1, segment %2, run %3, position %4</source>
        <translation>eventi del flusso %1, segmento %2, tratto %3, posizione %4</translation>
    </message>
    <message>
        <source>stored, but no audit gave it</source>
        <translation>salvato, ma nessun audit lo contiene</translation>
    </message>
    <message>
        <source>differs from what the audits gave</source>
        <translation>diverso da quanto danno gli audit</translation>
    </message>
    <message>
        <source>given by the audits, but missing</source>
        <translation>presente negli audit, ma mancante</translation>
    </message>
    <message>
        <source>Further event rows that differ: %1</source>
        <translation>Altre righe di eventi diverse: %1</translation>
    </message>
    <message>
        <source>Archive %1 must be brought forward by its owner before it can be verified.</source>
        <translation>L&apos;archivio %1 deve essere aggiornato dal suo proprietario prima di poterlo verificare.</translation>
    </message>
    <message>
        <source>its chain digest does not match: it, or the audit before it, was changed, added or removed</source>
        <translation>la sua impronta di catena non corrisponde: esso, o l&apos;audit precedente, è stato modificato, aggiunto o rimosso</translation>
    </message>
    <message>
        <source>the lock&apos;s newest chain digest is not its last audit&apos;s: an audit was removed or added</source>
        <translation>l&apos;impronta di catena più recente della serratura non è quella del suo ultimo audit: un audit è stato rimosso o aggiunto</translation>
    </message>
    <message>
        <source>No keyring is available: the archive&apos;s password stays in Settings.ini. Remove it from ArchiveUrl and use PGPASSWORD or ~/.pgpass instead.</source>
        <translation>Nessun portachiavi disponibile: la password dell&apos;archivio resta in Settings.ini. Toglila da ArchiveUrl e usa invece PGPASSWORD o ~/.pgpass.</translation>
    </message>
    <message>
        <source>Archive %1: the user names of lock %2 are damaged.</source>
        <translation>Archivio %1: i nomi utente della serratura %2 sono danneggiati.</translation>
    </message>
    <message>
        <source>User %1: the number or its texts are out of range.</source>
        <translation>Utente %1: il numero o i testi sono fuori dai limiti.</translation>
    </message>
    <message>
        <source>Archive %1: the business hours of lock %2 are damaged.</source>
        <translation>Archivio %1: l&apos;orario di lavoro della serratura %2 è danneggiato.</translation>
    </message>
    <message>
        <source>The business hours are out of range.</source>
        <translation>L&apos;orario di lavoro è fuori dai limiti.</translation>
    </message>
</context>
<context>
    <name>ArchiveWindow</name>
    <message>
        <source>Archive</source>
        <translation>Archivio</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Dal:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Al:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Periodo:</translation>
    </message>
    <message>
        <source>Openings</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Allarmi</translation>
    </message>
    <message>
        <source>Other events</source>
        <translation>Altri eventi</translation>
    </message>
    <message>
        <source>Reading the archive...</source>
        <translation>Lettura dell&apos;archivio in corso...</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verifica</translation>
    </message>
    <message>
        <source>Check that the chosen lock&apos;s stored audits and events were not changed since they were imported</source>
        <translation>Controlla che gli audit e gli eventi salvati della serratura scelta non siano cambiati dall&apos;importazione</translation>
    </message>
    <message>
        <source>Verifying the archive...</source>
        <translation>Verifica dell&apos;archivio...</translation>
    </message>
    <message>
        <source>Verified, nothing changed. Audits checked: %1</source>
        <translation>Verificato, nulla è cambiato. Audit controllati: %1</translation>
    </message>
    <message>
        <source>Stored rows that no longer match: %1</source>
        <translation>Righe salvate che non corrispondono più: %1</translation>
    </message>
    <message>
        <source>Audit %1 (%2): %3</source>
        <translation>Audit %1 (%2): %3</translation>
    </message>
    <message>
        <source>Searching the archive...</source>
        <translation>Ricerca nell&apos;archivio...</translation>
    </message>
    <message>
        <source>The first %1 events found; narrow the search to see the rest.</source>
        <translation>Primi %1 eventi trovati; restringi la ricerca per vedere gli altri.</translation>
    </message>
    <message>
        <source>Events found: %1</source>
        <translation>Eventi trovati: %1</translation>
    </message>
    <message>
        <source>Locks:</source>
        <translation>Serrature:</translation>
    </message>
    <message>
        <source>Events:</source>
        <translation>Eventi:</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Storico</translation>
    </message>
    <message>
        <source>All locks</source>
        <translation>Tutte le serrature</translation>
    </message>
    <message>
        <source>Chosen locks</source>
        <translation>Serrature scelte</translation>
    </message>
    <message>
        <source>All events</source>
        <translation>Tutti gli eventi</translation>
    </message>
    <message>
        <source>Chosen events</source>
        <translation>Eventi scelti</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Utente:</translation>
    </message>
    <message>
        <source>Anyone</source>
        <translation>Chiunque</translation>
    </message>
    <message>
        <source>Alarms only</source>
        <translation>Solo allarmi</translation>
    </message>
    <message>
        <source>Outside hours</source>
        <translation>Fuori orario</translation>
    </message>
    <message>
        <source>Any day</source>
        <translation>Qualsiasi giorno</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Cerca</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utenti</translation>
    </message>
    <message>
        <source>Events outside each lock&apos;s business hours (else the default hours of the settings, else weekdays 08:00 to 18:00)</source>
        <translation>Eventi fuori dall&apos;orario di lavoro di ogni serratura (altrimenti quello predefinito delle impostazioni, altrimenti giorni feriali dalle 08:00 alle 18:00)</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Only the users whose name contains this text</source>
        <translation>Solo gli utenti il cui nome contiene questo testo</translation>
    </message>
</context>
<context>
    <name>AuditDocument</name>
    <message>
        <source>Lock %1</source>
        <translation>Serratura %1</translation>
    </message>
    <message>
        <source>(partial)</source>
        <translation>(parziale)</translation>
    </message>
    <message>
        <source>partial download</source>
        <translation>scaricamento parziale</translation>
    </message>
    <message>
        <source>Partial download: %1 events kept</source>
        <translation>Scaricamento parziale: %1 eventi conservati</translation>
    </message>
    <message>
        <source>Partial download</source>
        <translation>Scaricamento parziale</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Cannot read file: %1</source>
        <translation>Impossibile leggere il file: %1</translation>
    </message>
    <message>
        <source>DST mark</source>
        <translation>Segno ora legale</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sì</translation>
    </message>
    <message>
        <source>Downloading users log...</source>
        <translation>Scarico del registro utenti in corso...</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Serratura</translation>
    </message>
    <message>
        <source>New events</source>
        <translation>Nuovi eventi</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Esito</translation>
    </message>
    <message>
        <source>already in the archive</source>
        <translation>già nell&apos;archivio</translation>
    </message>
    <message>
        <source>imported</source>
        <translation>importato</translation>
    </message>
    <message>
        <source>Audit</source>
        <translation>Audit</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Ricevuto</translation>
    </message>
    <message>
        <source>Mismatch</source>
        <translation>Differenza</translation>
    </message>
    <message>
        <source>Locks checked: %1, audits: %2, mismatches: %3.</source>
        <translation>Serrature controllate: %1, audit: %2, differenze: %3.</translation>
    </message>
    <message>
        <source>An SQLite archive has no roles: its file&apos;s permissions decide who may change it.</source>
        <translation>Un archivio SQLite non ha ruoli: i permessi del file decidono chi può modificarlo.</translation>
    </message>
    <message>
        <source>Only a PostgreSQL archive has a password: %1</source>
        <translation>Solo un archivio PostgreSQL ha una password: %1</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>No password was given.</source>
        <translation>Nessuna password inserita.</translation>
    </message>
    <message>
        <source>No keyring is available: the password was not kept. Use PGPASSWORD or ~/.pgpass instead.</source>
        <translation>Nessun portachiavi disponibile: la password non è stata conservata. Usa invece PGPASSWORD o ~/.pgpass.</translation>
    </message>
    <message>
        <source>Cannot write a temporary file: %1</source>
        <translation>Impossibile scrivere un file temporaneo: %1</translation>
    </message>
    <message>
        <source>Lock %1: user names stored: %2.</source>
        <translation>Serratura %1: nomi utente salvati: %2.</translation>
    </message>
    <message>
        <source>The lock&apos;s user names and hours were not read from the archive: %1</source>
        <translation>I nomi utente e gli orari della serratura non sono stati letti dall&apos;archivio: %1</translation>
    </message>
</context>
<context>
    <name>CommandTips</name>
    <message>
        <source>Close the audit on show</source>
        <translation>Chiude l&apos;audit visualizzato</translation>
    </message>
    <message>
        <source>Save the audit to a file</source>
        <translation>Salva l&apos;audit in un file</translation>
    </message>
    <message>
        <source>Open an audit file; the arrow lists recent files</source>
        <translation>Apre un file di audit; la freccia elenca i file recenti</translation>
    </message>
    <message>
        <source>Export the audit as a PDF report or a workbook</source>
        <translation>Esporta l&apos;audit come rapporto PDF o cartella di lavoro</translation>
    </message>
    <message>
        <source>Erase a Dallas key and prepare it to collect a lock&apos;s audit</source>
        <translation>Cancella una chiave Dallas e la prepara a raccogliere l&apos;audit di una serratura</translation>
    </message>
    <message>
        <source>Read the audit collected on a Dallas key</source>
        <translation>Legge l&apos;audit raccolto su una chiave Dallas</translation>
    </message>
    <message>
        <source>Download the audit or the users log from the lock through the keypad</source>
        <translation>Scarica l&apos;audit o il registro utenti dalla serratura tramite la tastiera</translation>
    </message>
    <message>
        <source>Show every audit kept in the archive, per lock</source>
        <translation>Mostra ogni audit conservato nell&apos;archivio, per serratura</translation>
    </message>
    <message>
        <source>Date and hour formats and the audit type</source>
        <translation>Formati di data e ora e tipo di audit</translation>
    </message>
    <message>
        <source>Choose the language of the program</source>
        <translation>Sceglie la lingua del programma</translation>
    </message>
    <message>
        <source>Version, licence and the update check</source>
        <translation>Versione, licenza e verifica degli aggiornamenti</translation>
    </message>
    <message>
        <source>Look for the USB interfaces again</source>
        <translation>Cerca di nuovo le interfacce USB</translation>
    </message>
</context>
<context>
    <name>DallasKeyDialog</name>
    <message>
        <source>About %1 left</source>
        <translation>Circa %1 rimanenti</translation>
    </message>
</context>
<context>
    <name>DallasKeyWorker</name>
    <message>
        <source>Unable to open USB interface</source>
        <translation>Impossibile aprire l&apos;interfaccia USB</translation>
    </message>
    <message>
        <source>Waiting for Dallas key...</source>
        <translation>In attesa della chiave Dallas...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Operazione completata</translation>
    </message>
    <message>
        <source>Dallas key not valid</source>
        <translation>Chiave Dallas non valida</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Errore di comunicazione</translation>
    </message>
    <message>
        <source>Reading Dallas key...</source>
        <translation>Lettura della chiave Dallas in corso...</translation>
    </message>
    <message>
        <source>Writing Dallas key...</source>
        <translation>Scrittura della chiave Dallas in corso...</translation>
    </message>
</context>
<context>
    <name>DownloadAuditDialog</name>
    <message>
        <source>Events received: %1</source>
        <translation>Eventi ricevuti: %1</translation>
    </message>
    <message>
        <source>Events read from the lock: %1</source>
        <translation>Eventi letti dalla serratura: %1</translation>
    </message>
</context>
<context>
    <name>DownloadAuditWorker</name>
    <message>
        <source>Unable to open USB interface</source>
        <translation>Impossibile aprire l&apos;interfaccia USB</translation>
    </message>
    <message>
        <source>No answer from keypad</source>
        <translation>Nessuna risposta dalla tastiera</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Errore di comunicazione</translation>
    </message>
    <message>
        <source>Please enable download mode (function 7) on keypad</source>
        <translation>Abilitare la modalità di scarico (funzione 7) sulla tastiera</translation>
    </message>
    <message>
        <source>No answer from lock</source>
        <translation>Nessuna risposta dalla serratura</translation>
    </message>
    <message>
        <source>Lock error %1</source>
        <translation>Errore serratura %1</translation>
    </message>
    <message>
        <source>Downloading audit...</source>
        <translation>Scarico dell&apos;audit in corso...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Operazione completata</translation>
    </message>
    <message>
        <source>Please connect the PC to the keypad</source>
        <translation>Collegare il PC alla tastiera</translation>
    </message>
    <message>
        <source>Checking the events read...</source>
        <translation>Verifica degli eventi letti...</translation>
    </message>
    <message>
        <source>Events from the lock: %1, from the archive: %2</source>
        <translation>Eventi dalla serratura: %1, dall&apos;archivio: %2</translation>
    </message>
</context>
<context>
    <name>DownloadProgress</name>
    <message>
        <source>%1 of at most %2</source>
        <translation>%1 su un massimo di %2</translation>
    </message>
    <message>
        <source>%1 elapsed</source>
        <translation>%1 trascorsi</translation>
    </message>
    <message>
        <source>%1 events/s</source>
        <translation>%1 eventi/s</translation>
    </message>
    <message>
        <source>%1, %2 elapsed</source>
        <translation>%1, %2 trascorsi</translation>
    </message>
    <message>
        <source>%1, %2 elapsed, about %3 left</source>
        <translation>%1, %2 trascorsi, circa %3 rimanenti</translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>Print Document</source>
        <translation>Stampa documento</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>File o directory non esistente</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Non è una directory</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permesso negato</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
</context>
<context>
    <name>LinkWorker</name>
    <message>
        <source>The USB interface was disconnected. Check the cable.</source>
        <translation>L&apos;interfaccia USB è stata scollegata. Controllare il cavo.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Dispositivo</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Date with DST</source>
        <translation>Data con ora legale</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Utente</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Evento</translation>
    </message>
    <message>
        <source>Event ID</source>
        <translation>ID evento</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Opening mode</source>
        <translation>Modalità di apertura</translation>
    </message>
    <message>
        <source>Audit</source>
        <translation>Audit</translation>
    </message>
    <message>
        <source>Users log</source>
        <translation>Registro utenti</translation>
    </message>
    <message>
        <source>Export to Pdf</source>
        <translation>Esporta in PDF</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Esporta in Excel</translation>
    </message>
    <message>
        <source>Unable to find any USB interface</source>
        <translation>Nessuna interfaccia USB trovata</translation>
    </message>
    <message>
        <source>Warning: this operation will delete all data in Dallas key. Do you want to proceed?</source>
        <translation>Attenzione: questa operazione cancellerà tutti i dati della chiave Dallas. Procedere?</translation>
    </message>
    <message>
        <source>Audit successfully exported</source>
        <translation>Audit esportato correttamente</translation>
    </message>
    <message>
        <source>You have already set DST for these events. Do you want to set it again?</source>
        <translation>L&apos;ora legale è già stata applicata a questi eventi. Applicarla di nuovo?</translation>
    </message>
    <message>
        <source>Lock name:</source>
        <translation>Nome serratura:</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Numero di serie:</translation>
    </message>
    <message>
        <source>Lock version:</source>
        <translation>Versione serratura:</translation>
    </message>
    <message>
        <source>Keypad version:</source>
        <translation>Versione tastiera:</translation>
    </message>
    <message>
        <source>Active configuration:</source>
        <translation>Configurazione attiva:</translation>
    </message>
    <message>
        <source>Time delay:</source>
        <translation>Ritardo di apertura:</translation>
    </message>
    <message>
        <source>Open window:</source>
        <translation>Finestra di apertura:</translation>
    </message>
    <message>
        <source>Standard users in dual mode:</source>
        <translation>Utenti standard in doppia custodia:</translation>
    </message>
    <message>
        <source>Override users in dual mode:</source>
        <translation>Utenti override in doppia custodia:</translation>
    </message>
    <message>
        <source>Override users:</source>
        <translation>Utenti override:</translation>
    </message>
    <message>
        <source>First override user:</source>
        <translation>Primo utente override:</translation>
    </message>
    <message>
        <source>Code expiration:</source>
        <translation>Scadenza codice:</translation>
    </message>
    <message>
        <source>Code disabling:</source>
        <translation>Disabilitazione codice:</translation>
    </message>
    <message>
        <source>Closing time:</source>
        <translation>Tempo di chiusura:</translation>
    </message>
    <message>
        <source>Bolt open alarm:</source>
        <translation>Allarme catenaccio aperto:</translation>
    </message>
    <message>
        <source>Input configuration:</source>
        <translation>Configurazione ingresso:</translation>
    </message>
    <message>
        <source>Output configuration:</source>
        <translation>Configurazione uscita:</translation>
    </message>
    <message>
        <source>Buzzer muted:</source>
        <translation>Cicalino disattivato:</translation>
    </message>
    <message>
        <source>Date format:</source>
        <translation>Formato data:</translation>
    </message>
    <message>
        <source>Silent alarm:</source>
        <translation>Allarme silenzioso:</translation>
    </message>
    <message>
        <source>ERC:</source>
        <translation>ERC:</translation>
    </message>
    <message>
        <source>Manager management:</source>
        <translation>Gestione manager:</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Primo/a</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Secondo/a</translation>
    </message>
    <message>
        <source>Third</source>
        <translation>Terzo/a</translation>
    </message>
    <message>
        <source>Fourth</source>
        <translation>Quarto/a</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Ultimo/a</translation>
    </message>
    <message>
        <source>Sunday of</source>
        <translation>Domenica di</translation>
    </message>
    <message>
        <source>Monday of</source>
        <translation>Lunedì di</translation>
    </message>
    <message>
        <source>Tuesday of</source>
        <translation>Martedì di</translation>
    </message>
    <message>
        <source>Wednesday of</source>
        <translation>Mercoledì di</translation>
    </message>
    <message>
        <source>Thursday of</source>
        <translation>Giovedì di</translation>
    </message>
    <message>
        <source>Friday of</source>
        <translation>Venerdì di</translation>
    </message>
    <message>
        <source>Saturday of</source>
        <translation>Sabato di</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Gennaio</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Febbraio</translation>
    </message>
    <message>
        <source>March</source>
        <translation>Marzo</translation>
    </message>
    <message>
        <source>April</source>
        <translation>Aprile</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Maggio</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Giugno</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Luglio</translation>
    </message>
    <message>
        <source>August</source>
        <translation>Agosto</translation>
    </message>
    <message>
        <source>September</source>
        <translation>Settembre</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Ottobre</translation>
    </message>
    <message>
        <source>November</source>
        <translation>Novembre</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dicembre</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Subtract</source>
        <translation>Sottrai</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Eventi</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configurazione</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utenti</translation>
    </message>
    <message>
        <source>PC date/time at audit download:</source>
        <translation>Data/ora del PC allo scarico dell&apos;audit:</translation>
    </message>
    <message>
        <source>Keypad date/time at audit download:</source>
        <translation>Data/ora della tastiera allo scarico dell&apos;audit:</translation>
    </message>
    <message>
        <source>Daylight saving time</source>
        <translation>Ora legale</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Da</translation>
    </message>
    <message>
        <source>To</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Ore</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Imposta</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtri</translation>
    </message>
    <message>
        <source>Informations</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Unable to save the audit file</source>
        <translation>Impossibile salvare il file di audit</translation>
    </message>
    <message>
        <source>File not valid</source>
        <translation>File non valido</translation>
    </message>
    <message>
        <source>CRC error</source>
        <translation>Errore CRC</translation>
    </message>
    <message>
        <source>Dallas key data error</source>
        <translation>Errore nei dati della chiave Dallas</translation>
    </message>
    <message>
        <source>The Dallas audit key is empty</source>
        <translation>La chiave audit Dallas è vuota</translation>
    </message>
    <message>
        <source>Valid code</source>
        <translation>Codice valido</translation>
    </message>
    <message>
        <source>Lock installed/removed</source>
        <translation>Serratura installata/rimossa</translation>
    </message>
    <message>
        <source>Code changed</source>
        <translation>Codice cambiato</translation>
    </message>
    <message>
        <source>Motor in open position (bolt not open)</source>
        <translation>Motore in posizione di apertura (catenaccio non aperto)</translation>
    </message>
    <message>
        <source>Bolt open</source>
        <translation>Catenaccio aperto</translation>
    </message>
    <message>
        <source>Motor in open position (low battery - bolt not open)</source>
        <translation>Motore in posizione di apertura (batteria scarica - catenaccio non aperto)</translation>
    </message>
    <message>
        <source>Bolt open (low battery)</source>
        <translation>Catenaccio aperto (batteria scarica)</translation>
    </message>
    <message>
        <source>Time delay started</source>
        <translation>Ritardo di apertura avviato</translation>
    </message>
    <message>
        <source>Open window started</source>
        <translation>Finestra di apertura avviata</translation>
    </message>
    <message>
        <source>Access attempt with expired user</source>
        <translation>Tentativo di accesso con utente scaduto</translation>
    </message>
    <message>
        <source>Valid code with silent alarm</source>
        <translation>Codice valido con allarme silenzioso</translation>
    </message>
    <message>
        <source>Remote block</source>
        <translation>Blocco remoto</translation>
    </message>
    <message>
        <source>Low battery detected during opening</source>
        <translation>Batteria scarica rilevata durante l&apos;apertura</translation>
    </message>
    <message>
        <source>Access attempt with user deleted for inactivity</source>
        <translation>Tentativo di accesso con utente cancellato per inattività</translation>
    </message>
    <message>
        <source>User enabled</source>
        <translation>Utente abilitato</translation>
    </message>
    <message>
        <source>User installed</source>
        <translation>Utente installato</translation>
    </message>
    <message>
        <source>User disabled</source>
        <translation>Utente disabilitato</translation>
    </message>
    <message>
        <source>User deleted</source>
        <translation>Utente cancellato</translation>
    </message>
    <message>
        <source>Motor timeout</source>
        <translation>Timeout motore</translation>
    </message>
    <message>
        <source>Command 22</source>
        <translation>Comando 22</translation>
    </message>
    <message>
        <source>Command 89 (write)</source>
        <translation>Comando 89 (scrittura)</translation>
    </message>
    <message>
        <source>Time delay and open window changed</source>
        <translation>Ritardo e finestra di apertura modificati</translation>
    </message>
    <message>
        <source>Entered &apos;Change code&apos; function</source>
        <translation>Accesso alla funzione &apos;Cambio codice&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Install user&apos; function</source>
        <translation>Accesso alla funzione &apos;Installa utente&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Disable/enable user&apos; function</source>
        <translation>Accesso alla funzione &apos;Disabilita/abilita utente&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Delete user&apos; function</source>
        <translation>Accesso alla funzione &apos;Cancella utente&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Battery check&apos; function</source>
        <translation>Accesso alla funzione &apos;Verifica batteria&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Keypad check&apos; function</source>
        <translation>Accesso alla funzione &apos;Verifica tastiera&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;System settings&apos; function</source>
        <translation>Accesso alla funzione &apos;Impostazioni di sistema&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Users status/audit download&apos; function</source>
        <translation>Accesso alla funzione &apos;Stato utenti/scarico audit&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Change configuration&apos; function</source>
        <translation>Accesso alla funzione &apos;Cambio configurazione&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Change time delay&apos; function</source>
        <translation>Accesso alla funzione &apos;Cambio ritardo di apertura&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Lock reset&apos; function</source>
        <translation>Accesso alla funzione &apos;Reset serratura&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Set time/date&apos; function</source>
        <translation>Accesso alla funzione &apos;Imposta ora/data&apos;</translation>
    </message>
    <message>
        <source>Option changed</source>
        <translation>Opzione modificata</translation>
    </message>
    <message>
        <source>Configuration changed</source>
        <translation>Configurazione modificata</translation>
    </message>
    <message>
        <source>Time and date changed</source>
        <translation>Ora e data modificate</translation>
    </message>
    <message>
        <source>Date changed</source>
        <translation>Data modificata</translation>
    </message>
    <message>
        <source>Time changed</source>
        <translation>Ora modificata</translation>
    </message>
    <message>
        <source>Power re-enabled</source>
        <translation>Alimentazione ripristinata</translation>
    </message>
    <message>
        <source>CPU restart</source>
        <translation>Riavvio CPU</translation>
    </message>
    <message>
        <source>Wrong try</source>
        <translation>Tentativo errato</translation>
    </message>
    <message>
        <source>Time penalty</source>
        <translation>Penalità di tempo</translation>
    </message>
    <message>
        <source>Stop count</source>
        <translation>Fine conteggio</translation>
    </message>
    <message>
        <source>Bolt closed</source>
        <translation>Catenaccio chiuso</translation>
    </message>
    <message>
        <source>Lock reset</source>
        <translation>Reset serratura</translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation>Ripristino di fabbrica</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Sconosciuto</translation>
    </message>
    <message>
        <source>Option 00 (Remote override/Remote disable opening)</source>
        <translation>Opzione 00 (Override remoto/Disabilitazione remota apertura)</translation>
    </message>
    <message>
        <source>Option 01 (Bolt output/Hold-up)</source>
        <translation>Opzione 01 (Uscita catenaccio/Rapina)</translation>
    </message>
    <message>
        <source>Option 02 (Door alarm)</source>
        <translation>Opzione 02 (Allarme porta)</translation>
    </message>
    <message>
        <source>Option 03 (Manual closing)</source>
        <translation>Opzione 03 (Chiusura manuale)</translation>
    </message>
    <message>
        <source>Option 04 (Buzzer silencing)</source>
        <translation>Opzione 04 (Silenziamento cicalino)</translation>
    </message>
    <message>
        <source>Option 05 (Date format)</source>
        <translation>Opzione 05 (Formato data)</translation>
    </message>
    <message>
        <source>Option 06 (Changing code expiring)</source>
        <translation>Opzione 06 (Scadenza cambio codice)</translation>
    </message>
    <message>
        <source>Option 07 (Disabling code expiring)</source>
        <translation>Opzione 07 (Scadenza disabilitazione codice)</translation>
    </message>
    <message>
        <source>Unknown option</source>
        <translation>Opzione sconosciuta</translation>
    </message>
    <message>
        <source>Configuration %1</source>
        <translation>Configurazione %1</translation>
    </message>
    <message>
        <source>User %1</source>
        <translation>Utente %1</translation>
    </message>
    <message>
        <source>Manager</source>
        <translation>Manager</translation>
    </message>
    <message>
        <source>Manager 02</source>
        <translation>Manager 02</translation>
    </message>
    <message>
        <source>Manager 03</source>
        <translation>Manager 03</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>Master 02</source>
        <translation>Master 02</translation>
    </message>
    <message>
        <source>ERC 1 user</source>
        <translation>Utente ERC 1</translation>
    </message>
    <message>
        <source>ERC 2 user</source>
        <translation>Utente ERC 2</translation>
    </message>
    <message>
        <source>Keypad</source>
        <translation>Tastiera</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Serratura</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>month</source>
        <translation>mese</translation>
    </message>
    <message>
        <source>months</source>
        <translation>mesi</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installato</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disabilitato</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Cancellato</translation>
    </message>
    <message>
        <source>Code only</source>
        <translation>Solo codice</translation>
    </message>
    <message>
        <source>Code and Dallas key</source>
        <translation>Codice e chiave Dallas</translation>
    </message>
    <message>
        <source>Dallas key only</source>
        <translation>Solo chiave Dallas</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuale</translation>
    </message>
    <message>
        <source>second</source>
        <translation>secondo</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>secondi</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minuto</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minuti</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Non disponibile</translation>
    </message>
    <message>
        <source>Pre-Setup</source>
        <translation>Pre-configurazione</translation>
    </message>
    <message>
        <source>Remote override</source>
        <translation>Override remoto</translation>
    </message>
    <message>
        <source>Bolt switch output</source>
        <translation>Uscita contatto catenaccio</translation>
    </message>
    <message>
        <source>Silent alarm</source>
        <translation>Allarme silenzioso</translation>
    </message>
    <message>
        <source>Master 2</source>
        <translation>Master 2</translation>
    </message>
    <message>
        <source>Manager 2</source>
        <translation>Manager 2</translation>
    </message>
    <message>
        <source>Manager 3</source>
        <translation>Manager 3</translation>
    </message>
    <message>
        <source>An update is available. Do you want to download and install it?</source>
        <translation>È disponibile un aggiornamento. Scaricarlo e installarlo?</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Pagina</translation>
    </message>
    <message>
        <source>of</source>
        <translation>di</translation>
    </message>
    <message>
        <source>Unable to export the audit</source>
        <translation>Impossibile esportare l&apos;audit</translation>
    </message>
    <message>
        <source>Set</source>
        <comment>filter bar</comment>
        <translation>Filtra</translation>
    </message>
    <message>
        <source>Reset</source>
        <comment>filter bar</comment>
        <translation>Azzera</translation>
    </message>
    <message>
        <source>Door opened (REED sensor)</source>
        <translation>Porta aperta (sensore REED)</translation>
    </message>
    <message>
        <source>Door closed (REED sensor)</source>
        <translation>Porta chiusa (sensore REED)</translation>
    </message>
    <message>
        <source>The audit has not been saved. Save it now?</source>
        <translation>L&apos;audit non è stato salvato. Salvarlo ora?</translation>
    </message>
    <message>
        <source>Keep the %1 events downloaded before the interruption?</source>
        <translation>Conservare i %1 eventi scaricati prima dell&apos;interruzione?</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nuovo</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Salva...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Apri...</translation>
    </message>
    <message>
        <source>&amp;Export Audit</source>
        <translation>&amp;Esporta
audit</translation>
    </message>
    <message>
        <source>&amp;Create Dallas
audit key</source>
        <translation>&amp;Crea chiave
audit Dallas</translation>
    </message>
    <message>
        <source>&amp;Read Dallas
audit key</source>
        <translation>&amp;Leggi chiave
audit Dallas</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Sca&amp;rica</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>&amp;Impostazioni</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Lin&amp;gua</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>In&amp;formazioni</translation>
    </message>
    <message>
        <source>Arc&amp;hive</source>
        <translation>Archi&amp;vio</translation>
    </message>
    <message>
        <source>Adding the audit to the archive...</source>
        <translation>Aggiunta dell&apos;audit all&apos;archivio in corso...</translation>
    </message>
    <message>
        <source>The audit was not added to the archive.</source>
        <translation>L&apos;audit non è stato aggiunto all&apos;archivio.</translation>
    </message>
    <message>
        <source>Check that the interface cable is plugged in. On Linux your user must be a member of the dialout group (see &quot;man corvatex-audit&quot;).</source>
        <translation>Verificare che il cavo dell&apos;interfaccia sia collegato. Su Linux l&apos;utente deve far parte del gruppo dialout (vedere &quot;man corvatex-audit&quot;).</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Salvato in %1</translation>
    </message>
    <message>
        <source>The Dallas audit key has been created.</source>
        <translation>La chiave Dallas di audit è stata creata.</translation>
    </message>
    <message>
        <source>Alarm: duress opening</source>
        <translation>Allarme: apertura sotto minaccia</translation>
    </message>
    <message>
        <source>Alarm: wrong codes</source>
        <translation>Allarme: codici errati</translation>
    </message>
    <message>
        <source>Alarm: refused user</source>
        <translation>Allarme: utente rifiutato</translation>
    </message>
    <message>
        <source>Alarm: remote block</source>
        <translation>Allarme: blocco remoto</translation>
    </message>
    <message>
        <source>Alarm: tampering</source>
        <translation>Allarme: manomissione</translation>
    </message>
    <message>
        <source>Alarm: low battery</source>
        <translation>Allarme: batteria scarica</translation>
    </message>
    <message>
        <source>Opening outside business hours</source>
        <translation>Apertura fuori orario di lavoro</translation>
    </message>
    <message>
        <source>Alarms only</source>
        <translation>Solo allarmi</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Browse the archive...</source>
        <translation>Sfoglia l&apos;archivio...</translation>
    </message>
    <message>
        <source>User names...</source>
        <translation>Nomi utente...</translation>
    </message>
</context>
<context>
    <name>RecentFilesMenu</name>
    <message>
        <source>Recent files</source>
        <translation>File recenti</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>Nessun file recente</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>%1 of %2 events shown</source>
        <translation>%1 di %2 eventi mostrati</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Da:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>A:</translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Cerca:</translation>
    </message>
    <message>
        <source>Any text</source>
        <translation>Qualsiasi testo</translation>
    </message>
    <message>
        <source>any</source>
        <translation>qualsiasi</translation>
    </message>
</context>
<context>
    <name>SelectLockDialog</name>
    <message>
        <source>Number of events to download:</source>
        <translation>Numero di eventi da scaricare:</translation>
    </message>
    <message>
        <source>(0 = all)</source>
        <translation>(0 = tutti)</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Only new events (from the archive)</source>
        <translation>Solo eventi nuovi (dall&apos;archivio)</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Date format</source>
        <translation>Formato data</translation>
    </message>
    <message>
        <source>Hour format</source>
        <translation>Formato ora</translation>
    </message>
    <message>
        <source>24 hours</source>
        <translation>24 ore</translation>
    </message>
    <message>
        <source>12 hours</source>
        <translation>12 ore</translation>
    </message>
    <message>
        <source>Audit type</source>
        <translation>Tipo di audit</translation>
    </message>
    <message>
        <source>Full audit</source>
        <translation>Audit completo</translation>
    </message>
    <message>
        <source>Simple audit</source>
        <translation>Audit semplice</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>dd/mm/yyyy</source>
        <translation>gg/mm/aaaa</translation>
    </message>
    <message>
        <source>mm/dd/yyyy</source>
        <translation>mm/gg/aaaa</translation>
    </message>
    <message>
        <source>Business hours</source>
        <translation>Orario di lavoro</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Dalle:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Alle:</translation>
    </message>
</context>
<context>
    <name>TableCopy</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copia</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Downloading update...</source>
        <translation>Scaricamento dell&apos;aggiornamento in corso...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Unable to install update</source>
        <translation>Impossibile installare l&apos;aggiornamento</translation>
    </message>
    <message>
        <source>Unable to download update</source>
        <translation>Impossibile scaricare l&apos;aggiornamento</translation>
    </message>
    <message>
        <source>The update was downloaded and verified:
%1

Install it with:
%2</source>
        <translation>L&apos;aggiornamento è stato scaricato e verificato:
%1

Per installarlo:
%2</translation>
    </message>
</context>
<context>
    <name>UserNamesCsv</name>
    <message>
        <source>The file is larger than %1 KiB; a list of user names is much smaller.</source>
        <translation>Il file supera %1 KiB; un elenco di nomi utente è molto più piccolo.</translation>
    </message>
    <message>
        <source>The file is not UTF-8 text.</source>
        <translation>Il file non è testo UTF-8.</translation>
    </message>
    <message>
        <source>Line %1: a quoted field has no closing quote.</source>
        <translation>Riga %1: un campo tra virgolette non ha la virgoletta di chiusura.</translation>
    </message>
    <message>
        <source>The file is empty; it must begin with the line &quot;User,Name,Note&quot;.</source>
        <translation>Il file è vuoto; deve iniziare con la riga &quot;User,Name,Note&quot;.</translation>
    </message>
    <message>
        <source>Line %1: the first line must be &quot;User,Name,Note&quot;.</source>
        <translation>Riga %1: la prima riga deve essere &quot;User,Name,Note&quot;.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Impossibile leggere %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossibile scrivere %1: %2</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>Riga %1</translation>
    </message>
    <message>
        <source>%1: %2 fields instead of 3 (User, Name, Note).</source>
        <translation>%1: %2 campi invece di 3 (User, Name, Note).</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a user number from %3 to %4.</source>
        <translation>%1: &quot;%2&quot; non è un numero utente da %3 a %4.</translation>
    </message>
    <message>
        <source>%1: user %2 is listed twice.</source>
        <translation>%1: l&apos;utente %2 compare due volte.</translation>
    </message>
    <message>
        <source>%1: user %2 has no name.</source>
        <translation>%1: l&apos;utente %2 non ha un nome.</translation>
    </message>
    <message>
        <source>%1: the name is longer than %2 characters.</source>
        <translation>%1: il nome supera i %2 caratteri.</translation>
    </message>
    <message>
        <source>%1: the note is longer than %2 characters.</source>
        <translation>%1: la nota supera i %2 caratteri.</translation>
    </message>
    <message>
        <source>Row %1</source>
        <translation>Riga %1</translation>
    </message>
</context>
<context>
    <name>UserNamesDialog</name>
    <message>
        <source>User names</source>
        <translation>Nomi utente</translation>
    </message>
</context>
<context>
    <name>UserNamesTab</name>
    <message>
        <source>User</source>
        <translation>Utente</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Import CSV...</source>
        <translation>Importa CSV...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Esporta CSV...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Own business hours (else the default of the settings)</source>
        <translation>Orario di lavoro proprio (altrimenti quello delle impostazioni)</translation>
    </message>
    <message>
        <source>Mark openings outside:</source>
        <translation>Segnala aperture fuori:</translation>
    </message>
    <message>
        <source>from</source>
        <translation>dalle</translation>
    </message>
    <message>
        <source>to</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>No lock chosen.</source>
        <translation>Nessuna serratura scelta.</translation>
    </message>
    <message>
        <source>User names of lock %1</source>
        <translation>Nomi utente della serratura %1</translation>
    </message>
    <message>
        <source>Reading the archive...</source>
        <translation>Lettura dell&apos;archivio in corso...</translation>
    </message>
    <message>
        <source>The user names were not saved.</source>
        <translation>I nomi utente non sono stati salvati.</translation>
    </message>
    <message>
        <source>Saving the user names...</source>
        <translation>Salvataggio dei nomi utente...</translation>
    </message>
    <message>
        <source>Import user names</source>
        <translation>Importa nomi utente</translation>
    </message>
    <message>
        <source>The file was not imported.</source>
        <translation>Il file non è stato importato.</translation>
    </message>
    <message>
        <source>Export user names</source>
        <translation>Esporta nomi utente</translation>
    </message>
    <message>
        <source>The file was not written.</source>
        <translation>Il file non è stato scritto.</translation>
    </message>
</context>
<context>
    <name>UsersLogDialog</name>
    <message>
        <source>No log</source>
        <translation>Nessun registro</translation>
    </message>
    <message>
        <source>Manager</source>
        <translation>Manager</translation>
    </message>
    <message>
        <source>Manager 02</source>
        <translation>Manager 02</translation>
    </message>
    <message>
        <source>Manager 03</source>
        <translation>Manager 03</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>Master 02</source>
        <translation>Master 02</translation>
    </message>
    <message>
        <source>ERC 1 user</source>
        <translation>Utente ERC 1</translation>
    </message>
    <message>
        <source>ERC 2 user</source>
        <translation>Utente ERC 2</translation>
    </message>
    <message>
        <source>User %1</source>
        <translation>Utente %1</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Utente</translation>
    </message>
    <message>
        <source>Installed by</source>
        <translation>Installato da</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Users log</source>
        <translation>Registro utenti</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>Users log successfully exported</source>
        <translation>Registro utenti esportato correttamente</translation>
    </message>
    <message>
        <source>Unable to export the users log</source>
        <translation>Impossibile esportare il registro utenti</translation>
    </message>
    <message>
        <source>PC date/time at users log download:</source>
        <translation>Data/ora del PC allo scarico del registro utenti:</translation>
    </message>
</context>
<context>
    <name>UsersLogWorker</name>
    <message>
        <source>Lock&apos;s firmware not compatible with this function</source>
        <translation>Firmware della serratura non compatibile con questa funzione</translation>
    </message>
    <message>
        <source>Unable to open USB interface</source>
        <translation>Impossibile aprire l&apos;interfaccia USB</translation>
    </message>
    <message>
        <source>No answer from keypad</source>
        <translation>Nessuna risposta dalla tastiera</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Errore di comunicazione</translation>
    </message>
    <message>
        <source>Please enable download mode (function 7) on keypad</source>
        <translation>Abilitare la modalità di scarico (funzione 7) sulla tastiera</translation>
    </message>
    <message>
        <source>No answer from lock</source>
        <translation>Nessuna risposta dalla serratura</translation>
    </message>
</context>
<context>
    <name>WorkerDialog</name>
    <message>
        <source>Waiting for Dallas key...</source>
        <translation>In attesa della chiave Dallas...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>File o directory non esistente</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permesso negato</translation>
    </message>
</context>
</TS>
