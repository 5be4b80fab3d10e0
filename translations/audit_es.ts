<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>Acerca de Qt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>An update is available. Do you want to download and install it?</source>
        <translation>Hay una actualización disponible. ¿Desea descargarla e instalarla?</translation>
    </message>
    <message>
        <source>No update available</source>
        <translation>No hay ninguna actualización disponible</translation>
    </message>
    <message>
        <source>The update could not be verified</source>
        <translation>No se ha podido verificar la actualización</translation>
    </message>
    <message>
        <source>No update server is configured</source>
        <translation>No hay ningún servidor de actualizaciones configurado</translation>
    </message>
    <message>
        <source>The update server did not answer in time</source>
        <translation>El servidor de actualizaciones no respondió a tiempo</translation>
    </message>
</context>
<context>
    <name>Archive</name>
    <message>
        <source>Archive %1: %2</source>
        <translation>Archivo %1: %2</translation>
    </message>
    <message>
        <source>Archive %1: the SQLite driver of Qt is missing.</source>
        <translation>Archivo %1: falta el controlador SQLite de Qt.</translation>
    </message>
    <message>
        <source>Archive %1: not a file.</source>
        <translation>Archivo %1: no es un fichero.</translation>
    </message>
    <message>
        <source>Archive %1 is not a database; it is left as it is.</source>
        <translation>El archivo %1 no es una base de datos; se deja como está.</translation>
    </message>
    <message>
        <source>Archive %1: the PostgreSQL driver of Qt is missing.</source>
        <translation>Archivo %1: falta el controlador PostgreSQL de Qt.</translation>
    </message>
    <message>
        <source>Archive %1: not a valid address.</source>
        <translation>Archivo %1: dirección no válida.</translation>
    </message>
    <message>
        <source>Archive %1 is not an archive of Corvatex Audit; it is left as it is.</source>
        <translation>El archivo %1 no es un archivo de Corvatex Audit; se deja como está.</translation>
    </message>
    <message>
        <source>Archive %1 was written by a newer version of Corvatex Audit; it is left as it is.</source>
        <translation>El archivo %1 fue escrito por una versión más reciente de Corvatex Audit; se deja como está.</translation>
    </message>
    <message>
        <source>Archive %1 is read-only and cannot be prepared.</source>
        <translation>El archivo %1 es de solo lectura y no se puede preparar.</translation>
    </message>
    <message>
        <source>The archive is not open.</source>
        <translation>El archivo no está abierto.</translation>
    </message>
    <message>
        <source>Archive %1 is read-only.</source>
        <translation>El archivo %1 es de solo lectura.</translation>
    </message>
    <message>
        <source>Lock %1 is not in the archive.</source>
        <translation>La cerradura %1 no está en el archivo.</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>Lock name</source>
        <translation>Nombre de la cerradura</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Eventos</translation>
    </message>
    <message>
        <source>First event</source>
        <translation>Primer evento</translation>
    </message>
    <message>
        <source>Last event</source>
        <translation>Último evento</translation>
    </message>
    <message>
        <source>Last download</source>
        <translation>Última descarga</translation>
    </message>
    <message>
        <source>Events missing between these dates</source>
        <translation>Faltan eventos entre estas fechas</translation>
    </message>
    <message>
        <source>Archive %1 is busy: another program is holding it. Try again in a moment.</source>
        <translation>El archivo %1 está ocupado: otro programa lo está usando. Vuelva a intentarlo en un momento.</translation>
    </message>
    <message>
        <source>Archive %1 is damaged and could not be read to the end: %2</source>
        <translation>El archivo %1 está dañado y no se ha podido leer hasta el final: %2</translation>
    </message>
    <message>
        <source>Archive %1 could not be read to the end: %2</source>
        <translation>No se ha podido leer el archivo %1 hasta el final: %2</translation>
    </message>
    <message>
        <source>Archive %1: cancelled.</source>
        <translation>Archivo %1: cancelado.</translation>
    </message>
    <message>
        <source>Archive %1 must be brought forward by its owner before audits can be added.</source>
        <translation>El propietario del archivo %1 debe actualizarlo antes de poder añadir auditorías.</translation>
    </message>
    <message>
        <source>its stored blocks are missing or of the wrong size</source>
        <translation>sus bloques guardados faltan o tienen un tamaño incorrecto</translation>
    </message>
    <message>
        <source>its stored blocks do not match its digest</source>
        <translation>sus bloques guardados no coinciden con su huella</translation>
    </message>
    <message>
        <source>its stored blocks cannot be decoded</source>
        <translation>sus bloques guardados no se pueden decodificar</translation>
    </message>
    <message>
        <source>events of stream %1, segment %2, run %3, position %4</source>
        <translation>eventos del flujo %1, segmento %2, tramo %3, posición %4</translation>
    </message>
    <message>
        <source>stored, but no audit gave it</source>
        <translation>guardado, pero ninguna auditoría lo contiene</translation>
    </message>
    <message>
        <source>differs from what the audits gave</source>
        <translation>distinto de lo que dan las auditorías</translation>
    </message>
    <message>
        <source>given by the audits, but missing</source>
        <translation>presente en las auditorías, pero falta</translation>
    </message>
    <message>
        <source>Further event rows that differ: %1</source>
        <translation>Otras filas de eventos distintas: %1</translation>
    </message>
    <message>
        <source>Archive %1 must be brought forward by its owner before it can be verified.</source>
        <translation>El propietario del archivo %1 debe actualizarlo antes de poder verificarlo.</translation>
    </message>
    <message>
        <source>its chain digest does not match: it, or the audit before it, was changed, added or removed</source>
        <translation>su huella de cadena no coincide: ella, o la auditoría anterior, se modificó, añadió o eliminó</translation>
    </message>
    <message>
        <source>the lock&apos;s newest chain digest is not its last audit&apos;s: an audit was removed or added</source>
        <translation>la huella de cadena más reciente de la cerradura no es la de su última auditoría: se eliminó o añadió una auditoría</translation>
    </message>
    <message>
        <source>No keyring is available: the archive&apos;s password stays in Settings.ini. Remove it from ArchiveUrl and use PGPASSWORD or ~/.pgpass instead.</source>
        <translation>No hay ningún llavero disponible: la contraseña del archivo sigue en Settings.ini. Quítela de ArchiveUrl y use PGPASSWORD o ~/.pgpass en su lugar.</translation>
    </message>
    <message>
        <source>Archive %1: the user names of lock %2 are damaged.</source>
        <translation>Archivo %1: los nombres de usuario de la cerradura %2 están dañados.</translation>
    </message>
    <message>
        <source>User %1: the number or its texts are out of range.</source>
        <translation>Usuario %1: el número o sus textos están fuera de rango.</translation>
    </message>
    <message>
        <source>Archive %1: the business hours of lock %2 are damaged.</source>
        <translation>Archivo %1: el horario laboral de la cerradura %2 está dañado.</translation>
    </message>
    <message>
        <source>The business hours are out of range.</source>
        <translation>El horario laboral está fuera de rango.</translation>
    </message>
</context>
<context>
    <name>ArchiveWindow</name>
    <message>
        <source>Archive</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Desde:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Hasta:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Openings</source>
        <translation>Aperturas</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmas</translation>
    </message>
    <message>
        <source>Other events</source>
        <translation>Otros eventos</translation>
    </message>
    <message>
        <source>Reading the archive...</source>
        <translation>Leyendo el archivo...</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificar</translation>
    </message>
    <message>
        <source>Check that the chosen lock&apos;s stored audits and events were not changed since they were imported</source>
        <translation>Comprueba que las auditorías y los eventos guardados de la cerradura elegida no han cambiado desde su importación</translation>
    </message>
    <message>
        <source>Verifying the archive...</source>
        <translation>Verificando el archivo...</translation>
    </message>
    <message>
        <source>Verified, nothing changed. Audits checked: %1</source>
        <translation>Verificado, nada ha cambiado. Auditorías comprobadas: %1</translation>
    </message>
    <message>
        <source>Stored rows that no longer match: %1</source>
        <translation>Filas guardadas que ya no coinciden: %1</translation>
    </message>
    <message>
        <source>Audit %1 (%2): %3</source>
        <translation>Auditoría %1 (%2): %3</translation>
    </message>
    <message>
        <source>Searching the archive...</source>
        <translation>Buscando en el archivo...</translation>
    </message>
    <message>
        <source>The first %1 events found; narrow the search to see the rest.</source>
        <translation>Primeros %1 eventos encontrados; acote la búsqueda para ver el resto.</translation>
    </message>
    <message>
        <source>Events found: %1</source>
        <translation>Eventos encontrados: %1</translation>
    </message>
    <message>
        <source>Locks:</source>
        <translation>Cerraduras:</translation>
    </message>
    <message>
        <source>Events:</source>
        <translation>Eventos:</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>All locks</source>
        <translation>Todas las cerraduras</translation>
    </message>
    <message>
        <source>Chosen locks</source>
        <translation>Cerraduras elegidas</translation>
    </message>
    <message>
        <source>All events</source>
        <translation>Todos los eventos</translation>
    </message>
    <message>
        <source>Chosen events</source>
        <translation>Eventos elegidos</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Anyone</source>
        <translation>Cualquiera</translation>
    </message>
    <message>
        <source>Alarms only</source>
        <translation>Solo alarmas</translation>
    </message>
    <message>
        <source>Outside hours</source>
        <translation>Fuera de horario</translation>
    </message>
    <message>
        <source>Any day</source>
        <translation>Cualquier día</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Usuarios</translation>
    </message>
    <message>
        <source>Events outside each lock&apos;s business hours (else the default hours of the settings, else weekdays 08:00 to 18:00)</source>
        <translation>Eventos fuera del horario laboral de cada cerradura (si no, el predeterminado de la configuración; si no, días laborables de 08:00 a 18:00)</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Only the users whose name contains this text</source>
        <translation>Solo los usuarios cuyo nombre contiene este texto</translation>
    </message>
</context>
<context>
    <name>AuditDocument</name>
    <message>
        <source>Lock %1</source>
        <translation>Cerradura %1</translation>
    </message>
    <message>
        <source>(partial)</source>
        <translation>(parcial)</translation>
    </message>
    <message>
        <source>partial download</source>
        <translation>descarga parcial</translation>
    </message>
    <message>
        <source>Partial download: %1 events kept</source>
        <translation>Descarga parcial: %1 eventos conservados</translation>
    </message>
    <message>
        <source>Partial download</source>
        <translation>Descarga parcial</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Cannot read file: %1</source>
        <translation>No se puede leer el archivo: %1</translation>
    </message>
    <message>
        <source>DST mark</source>
        <translation>Marca de horario de verano</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>Downloading users log...</source>
        <translation>Descargando el registro de usuarios...</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichero</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Cerradura</translation>
    </message>
    <message>
        <source>New events</source>
        <translation>Eventos nuevos</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>already in the archive</source>
        <translation>ya en el archivo</translation>
    </message>
    <message>
        <source>imported</source>
        <translation>importado</translation>
    </message>
    <message>
        <source>Audit</source>
        <translation>Auditoría</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Recibida</translation>
    </message>
    <message>
        <source>Mismatch</source>
        <translation>Diferencia</translation>
    </message>
    <message>
        <source>Locks checked: %1, audits: %2, mismatches: %3.</source>
        <translation>Cerraduras comprobadas: %1, auditorías: %2, diferencias: %3.</translation>
    </message>
    <message>
        <source>An SQLite archive has no roles: its file&apos;s permissions decide who may change it.</source>
        <translation>Un archivo SQLite no tiene roles: los permisos del archivo deciden quién puede modificarlo.</translation>
    </message>
    <message>
        <source>Only a PostgreSQL archive has a password: %1</source>
        <translation>Solo un archivo PostgreSQL tiene contraseña: %1</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>No password was given.</source>
        <translation>No se ha indicado ninguna contraseña.</translation>
    </message>
    <message>
        <source>No keyring is available: the password was not kept. Use PGPASSWORD or ~/.pgpass instead.</source>
        <translation>No hay ningún llavero disponible: la contraseña no se ha guardado. Use PGPASSWORD o ~/.pgpass en su lugar.</translation>
    </message>
    <message>
        <source>Cannot write a temporary file: %1</source>
        <translation>No se puede escribir un archivo temporal: %1</translation>
    </message>
    <message>
        <source>Lock %1: user names stored: %2.</source>
        <translation>Cerradura %1: nombres de usuario guardados: %2.</translation>
    </message>
    <message>
        <source>The lock&apos;s user names and hours were not read from the archive: %1</source>
        <translation>Los nombres de usuario y el horario de la cerradura no se leyeron del archivo: %1</translation>
    </message>
</context>
<context>
    <name>CommandTips</name>
    <message>
        <source>Close the audit on show</source>
        <translation>Cierra la auditoría mostrada</translation>
    </message>
    <message>
        <source>Save the audit to a file</source>
        <translation>Guarda la auditoría en un archivo</translation>
    </message>
    <message>
        <source>Open an audit file; the arrow lists recent files</source>
        <translation>Abre un archivo de auditoría; la flecha muestra los archivos recientes</translation>
    </message>
    <message>
        <source>Export the audit as a PDF report or a workbook</source>
        <translation>Exporta la auditoría como informe PDF o libro de cálculo</translation>
    </message>
    <message>
        <source>Erase a Dallas key and prepare it to collect a lock&apos;s audit</source>
        <translation>Borra una llave Dallas y la prepara para recoger la auditoría de una cerradura</translation>
    </message>
    <message>
        <source>Read the audit collected on a Dallas key</source>
        <translation>Lee la auditoría recogida en una llave Dallas</translation>
    </message>
    <message>
        <source>Download the audit or the users log from the lock through the keypad</source>
        <translation>Descarga la auditoría o el registro de usuarios de la cerradura a través del teclado</translation>
    </message>
    <message>
        <source>Show every audit kept in the archive, per lock</source>
        <translation>Muestra todas las auditorías guardadas en el archivo, por cerradura</translation>
    </message>
    <message>
        <source>Date and hour formats and the audit type</source>
        <translation>Formatos de fecha y hora y tipo de auditoría</translation>
    </message>
    <message>
        <source>Choose the language of the program</source>
        <translation>Elige el idioma del programa</translation>
    </message>
    <message>
        <source>Version, licence and the update check</source>
        <translation>Versión, licencia y búsqueda de actualizaciones</translation>
    </message>
    <message>
        <source>Look for the USB interfaces again</source>
        <translation>Busca de nuevo las interfaces USB</translation>
    </message>
</context>
<context>
    <name>DallasKeyDialog</name>
    <message>
        <source>About %1 left</source>
        <translation>Faltan unos %1</translation>
    </message>
</context>
<context>
    <name>DallasKeyWorker</name>
    <message>
        <source>Unable to open USB interface</source>
        <translation>No se puede abrir la interfaz USB</translation>
    </message>
    <message>
        <source>Waiting for Dallas key...</source>
        <translation>Esperando la llave Dallas...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Operación completada</translation>
    </message>
    <message>
        <source>Dallas key not valid</source>
        <translation>Llave Dallas no válida</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Error de comunicación</translation>
    </message>
    <message>
        <source>Reading Dallas key...</source>
        <translation>Leyendo la llave Dallas...</translation>
    </message>
    <message>
        <source>Writing Dallas key...</source>
        <translation>Escribiendo la llave Dallas...</translation>
    </message>
</context>
<context>
    <name>DownloadAuditDialog</name>
    <message>
        <source>Events received: %1</source>
        <translation>Eventos recibidos: %1</translation>
    </message>
    <message>
        <source>Events read from the lock: %1</source>
        <translation>Eventos leídos de la cerradura: %1</translation>
    </message>
</context>
<context>
    <name>DownloadAuditWorker</name>
    <message>
        <source>Unable to open USB interface</source>
        <translation>No se puede abrir la interfaz USB</translation>
    </message>
    <message>
        <source>No answer from keypad</source>
        <translation>Sin respuesta del teclado</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Error de comunicación</translation>
    </message>
    <message>
        <source>Please enable download mode (function 7) on keypad</source>
        <translation>Active el modo de descarga (función 7) en el teclado</translation>
    </message>
    <message>
        <source>No answer from lock</source>
        <translation>Sin respuesta de la cerradura</translation>
    </message>
    <message>
        <source>Lock error %1</source>
        <translation>Error de la cerradura %1</translation>
    </message>
    <message>
        <source>Downloading audit...</source>
        <translation>Descargando la auditoría...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Operación completada</translation>
    </message>
    <message>
        <source>Please connect the PC to the keypad</source>
        <translation>Conecte el PC al teclado</translation>
    </message>
    <message>
        <source>Checking the events read...</source>
        <translation>Comprobando los eventos leídos...</translation>
    </message>
    <message>
        <source>Events from the lock: %1, from the archive: %2</source>
        <translation>Eventos de la cerradura: %1, del archivo: %2</translation>
    </message>
</context>
<context>
    <name>DownloadProgress</name>
    <message>
        <source>%1 of at most %2</source>
        <translation>%1 de %2 como máximo</translation>
    </message>
    <message>
        <source>%1 elapsed</source>
        <translation>%1 transcurridos</translation>
    </message>
    <message>
        <source>%1 events/s</source>
        <translation>%1 eventos/s</translation>
    </message>
    <message>
        <source>%1, %2 elapsed</source>
        <translation>%1, %2 transcurridos</translation>
    </message>
    <message>
        <source>%1, %2 elapsed, about %3 left</source>
        <translation>%1, %2 transcurridos, faltan unos %3</translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>Print Document</source>
        <translation>Imprimir documento</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>No existe el fichero o el directorio</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>No es un directorio</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permiso denegado</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
</context>
<context>
    <name>LinkWorker</name>
    <message>
        <source>The USB interface was disconnected. Check the cable.</source>
        <translation>La interfaz USB se ha desconectado. Compruebe el cable.</translation>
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
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Date with DST</source>
        <translation>Fecha con horario de verano</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Evento</translation>
    </message>
    <message>
        <source>Event ID</source>
        <translation>ID de evento</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Opening mode</source>
        <translation>Modo de apertura</translation>
    </message>
    <message>
        <source>Audit</source>
        <translation>Auditoría</translation>
    </message>
    <message>
        <source>Users log</source>
        <translation>Registro de usuarios</translation>
    </message>
    <message>
        <source>Export to Pdf</source>
        <translation>Exportar a PDF</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Exportar a Excel</translation>
    </message>
    <message>
        <source>Unable to find any USB interface</source>
        <translation>No se encuentra ninguna interfaz USB</translation>
    </message>
    <message>
        <source>Warning: this operation will delete all data in Dallas key. Do you want to proceed?</source>
        <translation>Atención: esta operación borrará todos los datos de la llave Dallas. ¿Desea continuar?</translation>
    </message>
    <message>
        <source>Audit successfully exported</source>
        <translation>Auditoría exportada correctamente</translation>
    </message>
    <message>
        <source>You have already set DST for these events. Do you want to set it again?</source>
        <translation>Ya ha aplicado el horario de verano a estos eventos. ¿Desea aplicarlo de nuevo?</translation>
    </message>
    <message>
        <source>Lock name:</source>
        <translation>Nombre de la cerradura:</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>Lock version:</source>
        <translation>Versión de la cerradura:</translation>
    </message>
    <message>
        <source>Keypad version:</source>
        <translation>Versión del teclado:</translation>
    </message>
    <message>
        <source>Active configuration:</source>
        <translation>Configuración activa:</translation>
    </message>
    <message>
        <source>Time delay:</source>
        <translation>Retardo de apertura:</translation>
    </message>
    <message>
        <source>Open window:</source>
        <translation>Ventana de apertura:</translation>
    </message>
    <message>
        <source>Standard users in dual mode:</source>
        <translation>Usuarios estándar en doble custodia:</translation>
    </message>
    <message>
        <source>Override users in dual mode:</source>
        <translation>Usuarios de anulación en doble custodia:</translation>
    </message>
    <message>
        <source>Override users:</source>
        <translation>Usuarios de anulación:</translation>
    </message>
    <message>
        <source>First override user:</source>
        <translation>Primer usuario de anulación:</translation>
    </message>
    <message>
        <source>Code expiration:</source>
        <translation>Caducidad del código:</translation>
    </message>
    <message>
        <source>Code disabling:</source>
        <translation>Deshabilitación del código:</translation>
    </message>
    <message>
        <source>Closing time:</source>
        <translation>Tiempo de cierre:</translation>
    </message>
    <message>
        <source>Bolt open alarm:</source>
        <translation>Alarma de cerrojo abierto:</translation>
    </message>
    <message>
        <source>Input configuration:</source>
        <translation>Configuración de entrada:</translation>
    </message>
    <message>
        <source>Output configuration:</source>
        <translation>Configuración de salida:</translation>
    </message>
    <message>
        <source>Buzzer muted:</source>
        <translation>Zumbador silenciado:</translation>
    </message>
    <message>
        <source>Date format:</source>
        <translation>Formato de fecha:</translation>
    </message>
    <message>
        <source>Silent alarm:</source>
        <translation>Alarma silenciosa:</translation>
    </message>
    <message>
        <source>ERC:</source>
        <translation>ERC:</translation>
    </message>
    <message>
        <source>Manager management:</source>
        <translation>Gestión de gerentes:</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Primer</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Segundo</translation>
    </message>
    <message>
        <source>Third</source>
        <translation>Tercer</translation>
    </message>
    <message>
        <source>Fourth</source>
        <translation>Cuarto</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Último</translation>
    </message>
    <message>
        <source>Sunday of</source>
        <translation>Domingo de</translation>
    </message>
    <message>
        <source>Monday of</source>
        <translation>Lunes de</translation>
    </message>
    <message>
        <source>Tuesday of</source>
        <translation>Martes de</translation>
    </message>
    <message>
        <source>Wednesday of</source>
        <translation>Miércoles de</translation>
    </message>
    <message>
        <source>Thursday of</source>
        <translation>Jueves de</translation>
    </message>
    <message>
        <source>Friday of</source>
        <translation>Viernes de</translation>
    </message>
    <message>
        <source>Saturday of</source>
        <translation>Sábado de</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Enero</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Febrero</translation>
    </message>
    <message>
        <source>March</source>
        <translation>Marzo</translation>
    </message>
    <message>
        <source>April</source>
        <translation>Abril</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mayo</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Junio</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Julio</translation>
    </message>
    <message>
        <source>August</source>
        <translation>Agosto</translation>
    </message>
    <message>
        <source>September</source>
        <translation>Septiembre</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Octubre</translation>
    </message>
    <message>
        <source>November</source>
        <translation>Noviembre</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Diciembre</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Sumar</translation>
    </message>
    <message>
        <source>Subtract</source>
        <translation>Restar</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Eventos</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Usuarios</translation>
    </message>
    <message>
        <source>PC date/time at audit download:</source>
        <translation>Fecha/hora del PC en la descarga de la auditoría:</translation>
    </message>
    <message>
        <source>Keypad date/time at audit download:</source>
        <translation>Fecha/hora del teclado en la descarga de la auditoría:</translation>
    </message>
    <message>
        <source>Daylight saving time</source>
        <translation>Horario de verano</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Horas</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtros</translation>
    </message>
    <message>
        <source>Informations</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Unable to save the audit file</source>
        <translation>No se puede guardar el archivo de auditoría</translation>
    </message>
    <message>
        <source>File not valid</source>
        <translation>Archivo no válido</translation>
    </message>
    <message>
        <source>CRC error</source>
        <translation>Error de CRC</translation>
    </message>
    <message>
        <source>Dallas key data error</source>
        <translation>Error en los datos de la llave Dallas</translation>
    </message>
    <message>
        <source>The Dallas audit key is empty</source>
        <translation>La llave de auditoría Dallas está vacía</translation>
    </message>
    <message>
        <source>Valid code</source>
        <translation>Código válido</translation>
    </message>
    <message>
        <source>Lock installed/removed</source>
        <translation>Cerradura instalada/retirada</translation>
    </message>
    <message>
        <source>Code changed</source>
        <translation>Código cambiado</translation>
    </message>
    <message>
        <source>Motor in open position (bolt not open)</source>
        <translation>Motor en posición de apertura (cerrojo no abierto)</translation>
    </message>
    <message>
        <source>Bolt open</source>
        <translation>Cerrojo abierto</translation>
    </message>
    <message>
        <source>Motor in open position (low battery - bolt not open)</source>
        <translation>Motor en posición de apertura (batería baja - cerrojo no abierto)</translation>
    </message>
    <message>
        <source>Bolt open (low battery)</source>
        <translation>Cerrojo abierto (batería baja)</translation>
    </message>
    <message>
        <source>Time delay started</source>
        <translation>Retardo de apertura iniciado</translation>
    </message>
    <message>
        <source>Open window started</source>
        <translation>Ventana de apertura iniciada</translation>
    </message>
    <message>
        <source>Access attempt with expired user</source>
        <translation>Intento de acceso con usuario caducado</translation>
    </message>
    <message>
        <source>Valid code with silent alarm</source>
        <translation>Código válido con alarma silenciosa</translation>
    </message>
    <message>
        <source>Remote block</source>
        <translation>Bloqueo remoto</translation>
    </message>
    <message>
        <source>Low battery detected during opening</source>
        <translation>Batería baja detectada durante la apertura</translation>
    </message>
    <message>
        <source>Access attempt with user deleted for inactivity</source>
        <translation>Intento de acceso con usuario borrado por inactividad</translation>
    </message>
    <message>
        <source>User enabled</source>
        <translation>Usuario habilitado</translation>
    </message>
    <message>
        <source>User installed</source>
        <translation>Usuario instalado</translation>
    </message>
    <message>
        <source>User disabled</source>
        <translation>Usuario deshabilitado</translation>
    </message>
    <message>
        <source>User deleted</source>
        <translation>Usuario borrado</translation>
    </message>
    <message>
        <source>Motor timeout</source>
        <translation>Tiempo límite del motor</translation>
    </message>
    <message>
        <source>Command 22</source>
        <translation>Comando 22</translation>
    </message>
    <message>
        <source>Command 89 (write)</source>
        <translation>Comando 89 (escritura)</translation>
    </message>
    <message>
        <source>Time delay and open window changed</source>
        <translation>Retardo y ventana de apertura modificados</translation>
    </message>
    <message>
        <source>Entered &apos;Change code&apos; function</source>
        <translation>Acceso a la función &apos;Cambio de código&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Install user&apos; function</source>
        <translation>Acceso a la función &apos;Instalar usuario&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Disable/enable user&apos; function</source>
        <translation>Acceso a la función &apos;Deshabilitar/habilitar usuario&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Delete user&apos; function</source>
        <translation>Acceso a la función &apos;Borrar usuario&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Battery check&apos; function</source>
        <translation>Acceso a la función &apos;Comprobación de batería&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Keypad check&apos; function</source>
        <translation>Acceso a la función &apos;Comprobación del teclado&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;System settings&apos; function</source>
        <translation>Acceso a la función &apos;Ajustes del sistema&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Users status/audit download&apos; function</source>
        <translation>Acceso a la función &apos;Estado de usuarios/descarga de auditoría&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Change configuration&apos; function</source>
        <translation>Acceso a la función &apos;Cambio de configuración&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Change time delay&apos; function</source>
        <translation>Acceso a la función &apos;Cambio de retardo&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Lock reset&apos; function</source>
        <translation>Acceso a la función &apos;Reinicio de la cerradura&apos;</translation>
    </message>
    <message>
        <source>Entered &apos;Set time/date&apos; function</source>
        <translation>Acceso a la función &apos;Ajustar hora/fecha&apos;</translation>
    </message>
    <message>
        <source>Option changed</source>
        <translation>Opción modificada</translation>
    </message>
    <message>
        <source>Configuration changed</source>
        <translation>Configuración modificada</translation>
    </message>
    <message>
        <source>Time and date changed</source>
        <translation>Hora y fecha modificadas</translation>
    </message>
    <message>
        <source>Date changed</source>
        <translation>Fecha modificada</translation>
    </message>
    <message>
        <source>Time changed</source>
        <translation>Hora modificada</translation>
    </message>
    <message>
        <source>Power re-enabled</source>
        <translation>Alimentación restablecida</translation>
    </message>
    <message>
        <source>CPU restart</source>
        <translation>Reinicio de la CPU</translation>
    </message>
    <message>
        <source>Wrong try</source>
        <translation>Intento erróneo</translation>
    </message>
    <message>
        <source>Time penalty</source>
        <translation>Penalización de tiempo</translation>
    </message>
    <message>
        <source>Stop count</source>
        <translation>Fin del recuento</translation>
    </message>
    <message>
        <source>Bolt closed</source>
        <translation>Cerrojo cerrado</translation>
    </message>
    <message>
        <source>Lock reset</source>
        <translation>Reinicio de la cerradura</translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation>Restablecimiento de fábrica</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Option 00 (Remote override/Remote disable opening)</source>
        <translation>Opción 00 (Anulación remota/Bloqueo remoto de apertura)</translation>
    </message>
    <message>
        <source>Option 01 (Bolt output/Hold-up)</source>
        <translation>Opción 01 (Salida de cerrojo/Atraco)</translation>
    </message>
    <message>
        <source>Option 02 (Door alarm)</source>
        <translation>Opción 02 (Alarma de puerta)</translation>
    </message>
    <message>
        <source>Option 03 (Manual closing)</source>
        <translation>Opción 03 (Cierre manual)</translation>
    </message>
    <message>
        <source>Option 04 (Buzzer silencing)</source>
        <translation>Opción 04 (Silenciamiento del zumbador)</translation>
    </message>
    <message>
        <source>Option 05 (Date format)</source>
        <translation>Opción 05 (Formato de fecha)</translation>
    </message>
    <message>
        <source>Option 06 (Changing code expiring)</source>
        <translation>Opción 06 (Caducidad del cambio de código)</translation>
    </message>
    <message>
        <source>Option 07 (Disabling code expiring)</source>
        <translation>Opción 07 (Caducidad de la deshabilitación del código)</translation>
    </message>
    <message>
        <source>Unknown option</source>
        <translation>Opción desconocida</translation>
    </message>
    <message>
        <source>Configuration %1</source>
        <translation>Configuración %1</translation>
    </message>
    <message>
        <source>User %1</source>
        <translation>Usuario %1</translation>
    </message>
    <message>
        <source>Manager</source>
        <translation>Gerente</translation>
    </message>
    <message>
        <source>Manager 02</source>
        <translation>Gerente 02</translation>
    </message>
    <message>
        <source>Manager 03</source>
        <translation>Gerente 03</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Maestro</translation>
    </message>
    <message>
        <source>Master 02</source>
        <translation>Maestro 02</translation>
    </message>
    <message>
        <source>ERC 1 user</source>
        <translation>Usuario ERC 1</translation>
    </message>
    <message>
        <source>ERC 2 user</source>
        <translation>Usuario ERC 2</translation>
    </message>
    <message>
        <source>Keypad</source>
        <translation>Teclado</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Cerradura</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>month</source>
        <translation>mes</translation>
    </message>
    <message>
        <source>months</source>
        <translation>meses</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Instalado</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deshabilitado</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Borrado</translation>
    </message>
    <message>
        <source>Code only</source>
        <translation>Solo código</translation>
    </message>
    <message>
        <source>Code and Dallas key</source>
        <translation>Código y llave Dallas</translation>
    </message>
    <message>
        <source>Dallas key only</source>
        <translation>Solo llave Dallas</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>second</source>
        <translation>segundo</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>segundos</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minuto</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutos</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>Pre-Setup</source>
        <translation>Preconfiguración</translation>
    </message>
    <message>
        <source>Remote override</source>
        <translation>Anulación remota</translation>
    </message>
    <message>
        <source>Bolt switch output</source>
        <translation>Salida de contacto de cerrojo</translation>
    </message>
    <message>
        <source>Silent alarm</source>
        <translation>Alarma silenciosa</translation>
    </message>
    <message>
        <source>Master 2</source>
        <translation>Maestro 2</translation>
    </message>
    <message>
        <source>Manager 2</source>
        <translation>Gerente 2</translation>
    </message>
    <message>
        <source>Manager 3</source>
        <translation>Gerente 3</translation>
    </message>
    <message>
        <source>An update is available. Do you want to download and install it?</source>
        <translation>Hay una actualización disponible. ¿Desea descargarla e instalarla?</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>of</source>
        <translation>de</translation>
    </message>
    <message>
        <source>Unable to export the audit</source>
        <translation>No se puede exportar la auditoría</translation>
    </message>
    <message>
        <source>Set</source>
        <comment>filter bar</comment>
        <translation>Filtrar</translation>
    </message>
    <message>
        <source>Reset</source>
        <comment>filter bar</comment>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Door opened (REED sensor)</source>
        <translation>Puerta abierta (sensor REED)</translation>
    </message>
    <message>
        <source>Door closed (REED sensor)</source>
        <translation>Puerta cerrada (sensor REED)</translation>
    </message>
    <message>
        <source>The audit has not been saved. Save it now?</source>
        <translation>La auditoría no se ha guardado. ¿Guardarla ahora?</translation>
    </message>
    <message>
        <source>Keep the %1 events downloaded before the interruption?</source>
        <translation>¿Conservar los %1 eventos descargados antes de la interrupción?</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Guardar...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Abrir...</translation>
    </message>
    <message>
        <source>&amp;Export Audit</source>
        <translation>&amp;Exportar
auditoría</translation>
    </message>
    <message>
        <source>&amp;Create Dallas
audit key</source>
        <translation>&amp;Crear llave
Dallas</translation>
    </message>
    <message>
        <source>&amp;Read Dallas
audit key</source>
        <translation>&amp;Leer llave
Dallas</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>&amp;Descargar</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>A&amp;justes</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Idioma</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ace&amp;rca de</translation>
    </message>
    <message>
        <source>Arc&amp;hive</source>
        <translation>Arc&amp;hivo</translation>
    </message>
    <message>
        <source>Adding the audit to the archive...</source>
        <translation>Añadiendo la auditoría al archivo...</translation>
    </message>
    <message>
        <source>The audit was not added to the archive.</source>
        <translation>La auditoría no se ha añadido al archivo.</translation>
    </message>
    <message>
        <source>Check that the interface cable is plugged in. On Linux your user must be a member of the dialout group (see &quot;man corvatex-audit&quot;).</source>
        <translation>Compruebe que el cable de la interfaz esté conectado. En Linux su usuario debe pertenecer al grupo dialout (consulte &quot;man corvatex-audit&quot;).</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Guardado en %1</translation>
    </message>
    <message>
        <source>The Dallas audit key has been created.</source>
        <translation>Se ha creado la llave Dallas de auditoría.</translation>
    </message>
    <message>
        <source>Alarm: duress opening</source>
        <translation>Alarma: apertura bajo coacción</translation>
    </message>
    <message>
        <source>Alarm: wrong codes</source>
        <translation>Alarma: códigos erróneos</translation>
    </message>
    <message>
        <source>Alarm: refused user</source>
        <translation>Alarma: usuario rechazado</translation>
    </message>
    <message>
        <source>Alarm: remote block</source>
        <translation>Alarma: bloqueo remoto</translation>
    </message>
    <message>
        <source>Alarm: tampering</source>
        <translation>Alarma: manipulación</translation>
    </message>
    <message>
        <source>Alarm: low battery</source>
        <translation>Alarma: batería baja</translation>
    </message>
    <message>
        <source>Opening outside business hours</source>
        <translation>Apertura fuera del horario laboral</translation>
    </message>
    <message>
        <source>Alarms only</source>
        <translation>Solo alarmas</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Browse the archive...</source>
        <translation>Explorar el archivo...</translation>
    </message>
    <message>
        <source>User names...</source>
        <translation>Nombres de usuario...</translation>
    </message>
</context>
<context>
    <name>RecentFilesMenu</name>
    <message>
        <source>Recent files</source>
        <translation>Archivos recientes</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>No hay archivos recientes</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>%1 of %2 events shown</source>
        <translation>%1 de %2 eventos mostrados</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Desde:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Hasta:</translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Buscar:</translation>
    </message>
    <message>
        <source>Any text</source>
        <translation>Cualquier texto</translation>
    </message>
    <message>
        <source>any</source>
        <translation>cualquiera</translation>
    </message>
</context>
<context>
    <name>SelectLockDialog</name>
    <message>
        <source>Number of events to download:</source>
        <translation>Número de eventos que descargar:</translation>
    </message>
    <message>
        <source>(0 = all)</source>
        <translation>(0 = todos)</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Only new events (from the archive)</source>
        <translation>Solo eventos nuevos (del archivo)</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Date format</source>
        <translation>Formato de fecha</translation>
    </message>
    <message>
        <source>Hour format</source>
        <translation>Formato de hora</translation>
    </message>
    <message>
        <source>24 hours</source>
        <translation>24 horas</translation>
    </message>
    <message>
        <source>12 hours</source>
        <translation>12 horas</translation>
    </message>
    <message>
        <source>Audit type</source>
        <translation>Tipo de auditoría</translation>
    </message>
    <message>
        <source>Full audit</source>
        <translation>Auditoría completa</translation>
    </message>
    <message>
        <source>Simple audit</source>
        <translation>Auditoría simple</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>dd/mm/yyyy</source>
        <translation>dd/mm/aaaa</translation>
    </message>
    <message>
        <source>mm/dd/yyyy</source>
        <translation>mm/dd/aaaa</translation>
    </message>
    <message>
        <source>Business hours</source>
        <translation>Horario laboral</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Desde:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Hasta:</translation>
    </message>
</context>
<context>
    <name>TableCopy</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Update</source>
        <translation>Actualización</translation>
    </message>
    <message>
        <source>Downloading update...</source>
        <translation>Descargando la actualización...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Unable to install update</source>
        <translation>No se puede instalar la actualización</translation>
    </message>
    <message>
        <source>Unable to download update</source>
        <translation>No se puede descargar la actualización</translation>
    </message>
    <message>
        <source>The update was downloaded and verified:
%1

Install it with:
%2</source>
        <translation>La actualización se ha descargado y verificado:
%1

Para instalarla:
%2</translation>
    </message>
</context>
<context>
    <name>UserNamesCsv</name>
    <message>
        <source>The file is larger than %1 KiB; a list of user names is much smaller.</source>
        <translation>El archivo supera %1 KiB; una lista de nombres de usuario es mucho menor.</translation>
    </message>
    <message>
        <source>The file is not UTF-8 text.</source>
        <translation>El archivo no es texto UTF-8.</translation>
    </message>
    <message>
        <source>Line %1: a quoted field has no closing quote.</source>
        <translation>Línea %1: un campo entre comillas no tiene comilla de cierre.</translation>
    </message>
    <message>
        <source>The file is empty; it must begin with the line &quot;User,Name,Note&quot;.</source>
        <translation>El archivo está vacío; debe empezar con la línea &quot;User,Name,Note&quot;.</translation>
    </message>
    <message>
        <source>Line %1: the first line must be &quot;User,Name,Note&quot;.</source>
        <translation>Línea %1: la primera línea debe ser &quot;User,Name,Note&quot;.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>No se puede leer %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>No se puede escribir %1: %2</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>Línea %1</translation>
    </message>
    <message>
        <source>%1: %2 fields instead of 3 (User, Name, Note).</source>
        <translation>%1: %2 campos en lugar de 3 (User, Name, Note).</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a user number from %3 to %4.</source>
        <translation>%1: &quot;%2&quot; no es un número de usuario de %3 a %4.</translation>
    </message>
    <message>
        <source>%1: user %2 is listed twice.</source>
        <translation>%1: el usuario %2 aparece dos veces.</translation>
    </message>
    <message>
        <source>%1: user %2 has no name.</source>
        <translation>%1: el usuario %2 no tiene nombre.</translation>
    </message>
    <message>
        <source>%1: the name is longer than %2 characters.</source>
        <translation>%1: el nombre supera los %2 caracteres.</translation>
    </message>
    <message>
        <source>%1: the note is longer than %2 characters.</source>
        <translation>%1: la nota supera los %2 caracteres.</translation>
    </message>
    <message>
        <source>Row %1</source>
        <translation>Fila %1</translation>
    </message>
</context>
<context>
    <name>UserNamesDialog</name>
    <message>
        <source>User names</source>
        <translation>Nombres de usuario</translation>
    </message>
</context>
<context>
    <name>UserNamesTab</name>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Import CSV...</source>
        <translation>Importar CSV...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Exportar CSV...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Own business hours (else the default of the settings)</source>
        <translation>Horario laboral propio (si no, el de los ajustes)</translation>
    </message>
    <message>
        <source>Mark openings outside:</source>
        <translation>Marcar aperturas fuera:</translation>
    </message>
    <message>
        <source>from</source>
        <translation>de</translation>
    </message>
    <message>
        <source>to</source>
        <translation>a</translation>
    </message>
    <message>
        <source>No lock chosen.</source>
        <translation>Ninguna cerradura elegida.</translation>
    </message>
    <message>
        <source>User names of lock %1</source>
        <translation>Nombres de usuario de la cerradura %1</translation>
    </message>
    <message>
        <source>Reading the archive...</source>
        <translation>Leyendo el archivo...</translation>
    </message>
    <message>
        <source>The user names were not saved.</source>
        <translation>Los nombres de usuario no se guardaron.</translation>
    </message>
    <message>
        <source>Saving the user names...</source>
        <translation>Guardando los nombres de usuario...</translation>
    </message>
    <message>
        <source>Import user names</source>
        <translation>Importar nombres de usuario</translation>
    </message>
    <message>
        <source>The file was not imported.</source>
        <translation>El archivo no se importó.</translation>
    </message>
    <message>
        <source>Export user names</source>
        <translation>Exportar nombres de usuario</translation>
    </message>
    <message>
        <source>The file was not written.</source>
        <translation>El archivo no se escribió.</translation>
    </message>
</context>
<context>
    <name>UsersLogDialog</name>
    <message>
        <source>No log</source>
        <translation>Sin registro</translation>
    </message>
    <message>
        <source>Manager</source>
        <translation>Gerente</translation>
    </message>
    <message>
        <source>Manager 02</source>
        <translation>Gerente 02</translation>
    </message>
    <message>
        <source>Manager 03</source>
        <translation>Gerente 03</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Maestro</translation>
    </message>
    <message>
        <source>Master 02</source>
        <translation>Maestro 02</translation>
    </message>
    <message>
        <source>ERC 1 user</source>
        <translation>Usuario ERC 1</translation>
    </message>
    <message>
        <source>ERC 2 user</source>
        <translation>Usuario ERC 2</translation>
    </message>
    <message>
        <source>User %1</source>
        <translation>Usuario %1</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Installed by</source>
        <translation>Instalado por</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Users log</source>
        <translation>Registro de usuarios</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Users log successfully exported</source>
        <translation>Registro de usuarios exportado correctamente</translation>
    </message>
    <message>
        <source>Unable to export the users log</source>
        <translation>No se puede exportar el registro de usuarios</translation>
    </message>
    <message>
        <source>PC date/time at users log download:</source>
        <translation>Fecha/hora del PC en la descarga del registro de usuarios:</translation>
    </message>
</context>
<context>
    <name>UsersLogWorker</name>
    <message>
        <source>Lock&apos;s firmware not compatible with this function</source>
        <translation>El firmware de la cerradura no es compatible con esta función</translation>
    </message>
    <message>
        <source>Unable to open USB interface</source>
        <translation>No se puede abrir la interfaz USB</translation>
    </message>
    <message>
        <source>No answer from keypad</source>
        <translation>Sin respuesta del teclado</translation>
    </message>
    <message>
        <source>Communication error</source>
        <translation>Error de comunicación</translation>
    </message>
    <message>
        <source>Please enable download mode (function 7) on keypad</source>
        <translation>Active el modo de descarga (función 7) en el teclado</translation>
    </message>
    <message>
        <source>No answer from lock</source>
        <translation>Sin respuesta de la cerradura</translation>
    </message>
</context>
<context>
    <name>WorkerDialog</name>
    <message>
        <source>Waiting for Dallas key...</source>
        <translation>Esperando la llave Dallas...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>No existe el fichero o el directorio</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permiso denegado</translation>
    </message>
</context>
</TS>
