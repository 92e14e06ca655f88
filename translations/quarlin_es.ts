<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Command</name>
    <message>
        <source>Usage: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FILE...
Decodes the yEnc sections of each text FILE, in order, into files next to it.
A FILE of - or /dev/stdin reads the standard input, and /dev/fd/N descriptor N;
their files go into the current folder.
Prints one line per section: its output file, then ok or what is wrong; and
&quot;FILE: no yEnc data&quot; for a FILE that has none. Then checks the files written
against the PAR2 recovery sets beside them, a line per file of a set, and puts
a decoded file whose set names it otherwise under the set&apos;s name.

  -q, --quiet    print only what is wrong
  -o, --output-dir=DIR
                 write the files into the folder DIR instead
      --repair   repair the damaged files of a set that can mend them all
      --unpack   extract each archive set (RAR, 7z, zip, tar, .001 ...) whose volumes
                 the run wrote and are all sound, into a new folder named after it
      --unpack-dir=DIR
                 make those folders in DIR instead of beside each set
      --password-file=FILE
                 the password of an encrypted archive is the first line of FILE;
                 without it, a terminal is asked, with the typing hidden
      --remove-archives
                 remove a set&apos;s volumes and recovery files once it is extracted
  -h, --help     print this help
      --version  print the version
  --             take every argument after it as a FILE

Options may come after the FILEs; short ones may be joined (-qo DIR, -oDIR), and
long ones shortened while no other begins the same way (--out=DIR).

Exit status: 0 when every section checked out or carried nothing to check, or its file was
verified or repaired by its recovery set, and with --unpack every set was extracted; 1 when
data is damaged or missing, or a set could not be extracted whole; 2 when a FILE could not
be decoded (the others still are).
</source>
        <translation>Uso: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] ARCHIVO...
Decodifica las secciones yEnc de cada ARCHIVO de texto, en orden, en archivos a su lado.
Un ARCHIVO - o /dev/stdin lee la entrada estándar, y /dev/fd/N el descriptor N;
sus archivos van a la carpeta actual.
Escribe una línea por sección: su archivo de salida, y luego ok o qué está mal; y
&quot;ARCHIVO: no hay datos yEnc&quot; para un ARCHIVO que no tiene ninguno. Después comprueba los
archivos escritos con los conjuntos de recuperación PAR2 que tienen al lado, una línea por
archivo de un conjunto, y pone con el nombre del conjunto un archivo decodificado que el
conjunto nombra de otra manera.

  -q, --quiet    escribe solo lo que está mal
  -o, --output-dir=DIR
                 escribe los archivos en la carpeta DIR
      --repair   repara los archivos dañados de un conjunto que puede repararlos todos
      --unpack   extrae cada conjunto de archivos comprimidos (RAR, 7z, zip, tar, .001 ...)
                 cuyos volúmenes escribió la decodificación y están todos sanos, en una
                 carpeta nueva con su nombre
      --unpack-dir=DIR
                 crea esas carpetas en DIR en lugar de al lado de cada conjunto
      --password-file=ARCHIVO
                 la contraseña de un archivo comprimido cifrado es la primera línea de
                 ARCHIVO; sin ella, se pide en el terminal, sin mostrar lo que se escribe
      --remove-archives
                 elimina los volúmenes de un conjunto y sus archivos de recuperación una vez
                 extraído
  -h, --help     escribe esta ayuda
      --version  escribe la versión
  --             toma cada argumento que viene después como un ARCHIVO

Las opciones pueden ir después de los ARCHIVOS; las cortas se pueden juntar (-qo DIR, -oDIR), y
las largas acortar mientras ninguna otra empiece igual (--out=DIR).

Estado de salida: 0 cuando cada sección pasó las comprobaciones o no tenía nada que comprobar, o
su conjunto de recuperación verificó o reparó su archivo, y con --unpack se extrajo cada
conjunto; 1 cuando hay datos dañados o que faltan, o un conjunto no se pudo extraer entero; 2
cuando un ARCHIVO no se pudo decodificar (los demás sí).
</translation>
    </message>
    <message>
        <source>cannot write to the standard output</source>
        <translation>no se puede escribir en la salida estándar</translation>
    </message>
    <message>
        <source>option --unpack-dir needs a folder</source>
        <translation>la opción --unpack-dir necesita una carpeta</translation>
    </message>
    <message>
        <source>option --password-file needs a file</source>
        <translation>la opción --password-file necesita un archivo</translation>
    </message>
    <message>
        <source>option --output-dir needs a folder</source>
        <translation>la opción --output-dir necesita una carpeta</translation>
    </message>
    <message>
        <source>option -o needs a folder</source>
        <translation>la opción -o necesita una carpeta</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opción desconocida %1</translation>
    </message>
    <message>
        <source>option --%1 takes no value</source>
        <translation>la opción --%1 no admite ningún valor</translation>
    </message>
    <message>
        <source>cannot use %1 as the output folder: %2</source>
        <translation>no se puede usar %1 como carpeta de salida: %2</translation>
    </message>
    <message>
        <source>cannot use %1 as the folder to unpack into: %2</source>
        <translation>no se puede usar %1 como carpeta donde extraer: %2</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>está vacío</translation>
    </message>
    <message>
        <source>cannot read the password from %1: %2</source>
        <translation>no se puede leer la contraseña de %1: %2</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no hay datos yEnc</translation>
    </message>
    <message>
        <source>The password was wrong. Password for %1: </source>
        <translation>La contraseña era incorrecta. Contraseña de %1: </translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>Contraseña de %1: </translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>more than %1 part of at most %2 bytes hold</source>
        <translation>más de lo que cabe en %1 parte de como mucho %2 bytes</translation>
    </message>
    <message>
        <source>more than %1 parts of at most %2 bytes hold</source>
        <translation>más de lo que caben en %1 partes de como mucho %2 bytes</translation>
    </message>
    <message>
        <source>%1–%2</source>
        <translation>%1–%2</translation>
    </message>
    <message>
        <source>byte %1 of %2 is missing</source>
        <translation>falta el byte %1 de %2</translation>
    </message>
    <message>
        <source>bytes %1 of %2 are missing</source>
        <translation>faltan los bytes %1 de %2</translation>
    </message>
    <message>
        <source>part %1 of %2</source>
        <translation>parte %1 de %2</translation>
    </message>
    <message>
        <source>parts %1 of %2</source>
        <translation>partes %1 de %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 y %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 y %2 más</translation>
    </message>
    <message>
        <source>the trailer is missing: the article is cut off</source>
        <translation>falta la línea final: el artículo está cortado</translation>
    </message>
    <message>
        <source>the trailer&apos;s size %1 is unreadable</source>
        <translation>el tamaño %1 de la línea final es ilegible</translation>
    </message>
    <message>
        <source>size is %1 bytes, the trailer says %2</source>
        <translation>el tamaño es de %1 bytes, la línea final dice %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 %1 is unreadable</source>
        <translation>el CRC-32 %1 de la línea final es ilegible</translation>
    </message>
    <message>
        <source>CRC-32 is %1, the trailer says %2</source>
        <translation>el CRC-32 es %1, la línea final dice %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 of the whole file %1 is unreadable</source>
        <translation>el CRC-32 del archivo completo %1 de la línea final es ilegible</translation>
    </message>
    <message>
        <source>the part line&apos;s end %1 is unreadable</source>
        <translation>el final %1 de la línea de parte es ilegible</translation>
    </message>
    <message>
        <source>it ends at byte %1, the part line says %2</source>
        <translation>termina en el byte %1, la línea de parte dice %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, the header says %2</source>
        <translation>el tamaño es de %1 bytes, la cabecera dice %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, %2</source>
        <translation>el tamaño es de %1 bytes, %2</translation>
    </message>
    <message>
        <source>CRC-32 of the whole file is %1, the trailer says %2</source>
        <translation>el CRC-32 del archivo completo es %1, la línea final dice %2</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 byte written</source>
        <translation>no se ha podido reservar en el disco el tamaño declarado de %1 bytes; el archivo contiene el %2 byte escrito</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 bytes written</source>
        <translation>no se ha podido reservar en el disco el tamaño declarado de %1 bytes; el archivo contiene los %2 bytes escritos</translation>
    </message>
    <message>
        <source>the name %1 cannot be a file&apos;s; written as %2</source>
        <translation>el nombre %1 no puede ser el de un archivo; escrito como %2</translation>
    </message>
    <message>
        <source>the name %1 is too long for a file; written as %2</source>
        <translation>el nombre %1 es demasiado largo para un archivo; escrito como %2</translation>
    </message>
    <message>
        <source>%1 already exists; written as %2</source>
        <translation>%1 ya existe; escrito como %2</translation>
    </message>
    <message>
        <source>it replaces another copy the file held</source>
        <translation>sustituye otra copia que tenía el archivo</translation>
    </message>
    <message>
        <source>it replaces the damaged copy from %1</source>
        <translation>sustituye la copia dañada de %1</translation>
    </message>
    <message>
        <source>not written: the file holds a sound copy of these bytes</source>
        <translation>no se ha escrito: el archivo ya tiene una copia sana de estos bytes</translation>
    </message>
    <message>
        <source>NNTP dot-stuffing was undone (raw capture)</source>
        <translation>se han quitado los puntos que añade NNTP (captura en bruto)</translation>
    </message>
    <message>
        <source>written with NNTP&apos;s dots taken off, unproven: as they stand, its lines would write over bytes past its end</source>
        <translation>escrito sin los puntos de NNTP, sin prueba: tal como están, sus líneas escribirían sobre bytes más allá de su final</translation>
    </message>
    <message>
        <source>%1, part %2</source>
        <translation>%1, parte %2</translation>
    </message>
    <message>
        <source>%1, from %2</source>
        <translation>%1, de %2</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>correcto</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>recovery set %1</source>
        <translation>conjunto de recuperación %1</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 no se puede usar: %2</translation>
    </message>
    <message>
        <source>the packet at offset %1 is cut off by the end of the file; it is not used</source>
        <translation>el paquete en la posición %1 queda cortado por el final del archivo; no se usa</translation>
    </message>
    <message>
        <source>the packet at offset %1 is longer than the rest of the file; it is not used</source>
        <translation>el paquete en la posición %1 es más largo que el resto del archivo; no se usa</translation>
    </message>
    <message>
        <source>the packet at offset %1 has a length that is not a multiple of 4 of at least 64 bytes; it is not used</source>
        <translation>el paquete en la posición %1 tiene una longitud que no es un múltiplo de 4 de al menos 64 bytes; no se usa</translation>
    </message>
    <message>
        <source>the packet at offset %1 is longer than any such packet can be; it is not used</source>
        <translation>el paquete en la posición %1 es más largo de lo que puede ser ningún paquete de su tipo; no se usa</translation>
    </message>
    <message>
        <source>the packet at offset %1 does not match its MD5; it is not used</source>
        <translation>el paquete en la posición %1 no coincide con su MD5; no se usa</translation>
    </message>
    <message>
        <source>%1 damaged packets in all</source>
        <translation>%1 paquetes dañados en total</translation>
    </message>
    <message>
        <source>its main packet is missing</source>
        <translation>falta su paquete principal</translation>
    </message>
    <message>
        <source>its main packet does not give the set&apos;s ID</source>
        <translation>su paquete principal no da el identificador del conjunto</translation>
    </message>
    <message>
        <source>its main packet has a wrong length</source>
        <translation>su paquete principal tiene una longitud incorrecta</translation>
    </message>
    <message>
        <source>its slice size %1 is not a multiple of 4 from 4 to %2</source>
        <translation>su tamaño de bloque, %1, no es un múltiplo de 4 entre 4 y %2</translation>
    </message>
    <message>
        <source>its main packet lists fewer files than it counts</source>
        <translation>su paquete principal enumera menos archivos de los que cuenta</translation>
    </message>
    <message>
        <source>its main packet lists a file twice</source>
        <translation>su paquete principal enumera un archivo dos veces</translation>
    </message>
    <message>
        <source>the description of its file %1 is missing</source>
        <translation>falta la descripción de su archivo %1</translation>
    </message>
    <message>
        <source>a file description is too short</source>
        <translation>una descripción de archivo es demasiado corta</translation>
    </message>
    <message>
        <source>a file description does not give its file&apos;s ID</source>
        <translation>una descripción de archivo no da el identificador de su archivo</translation>
    </message>
    <message>
        <source>it names a file %1 that would not stay in its folder</source>
        <translation>nombra un archivo %1 que no quedaría dentro de su carpeta</translation>
    </message>
    <message>
        <source>it names the file %1 twice</source>
        <translation>nombra el archivo %1 dos veces</translation>
    </message>
    <message>
        <source>it gives %1 the impossible length %2</source>
        <translation>da a %1 la longitud imposible %2</translation>
    </message>
    <message>
        <source>it has more than %1 input slices</source>
        <translation>tiene más de %1 bloques de entrada</translation>
    </message>
    <message>
        <source>another set names the same files</source>
        <translation>otro conjunto nombra los mismos archivos</translation>
    </message>
    <message>
        <source>slice checksums for a file it does not list; not used</source>
        <translation>sumas de verificación de bloques de un archivo que no enumera; no se usan</translation>
    </message>
    <message>
        <source>a description for a file it does not list; not used</source>
        <translation>una descripción de un archivo que no enumera; no se usa</translation>
    </message>
    <message>
        <source>the description of its unprotected file %1 is missing; it is not checked</source>
        <translation>falta la descripción de su archivo no protegido %1; no se comprueba</translation>
    </message>
    <message>
        <source>the slice checksums of %1 do not fit its length; it is checked whole</source>
        <translation>las sumas de verificación de los bloques de %1 no se ajustan a su longitud; se comprueba entero</translation>
    </message>
    <message>
        <source>the slice checksums of %1 are missing; it is checked whole</source>
        <translation>faltan las sumas de verificación de los bloques de %1; se comprueba entero</translation>
    </message>
    <message>
        <source>a recovery slice is not as long as its slice size; not used</source>
        <translation>un bloque de recuperación no tiene la longitud del tamaño de bloque; no se usa</translation>
    </message>
    <message>
        <source>the recovery exponent %1 is out of range; not used</source>
        <translation>el exponente de recuperación %1 está fuera de rango; no se usa</translation>
    </message>
    <message>
        <source>the recovery exponent %1 comes more than once; one is used</source>
        <translation>el exponente de recuperación %1 aparece más de una vez; se usa uno</translation>
    </message>
    <message>
        <source>the folder holds %1 recovery sets; each is checked on its own</source>
        <translation>la carpeta contiene %1 conjuntos de recuperación; cada uno se comprueba por separado</translation>
    </message>
    <message>
        <source>no recovery set found</source>
        <translation>no se ha encontrado ningún conjunto de recuperación</translation>
    </message>
    <message>
        <source>%1 of %2 slices damaged</source>
        <translation>%1 de %2 bloques dañados</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>falta</translation>
    </message>
    <message>
        <source>does not match its MD5</source>
        <translation>no coincide con su MD5</translation>
    </message>
    <message>
        <source>found as %1, %2</source>
        <translation>encontrado como %1, %2</translation>
    </message>
    <message>
        <source>%1, %2 bytes long instead of %3</source>
        <translation>%1, de %2 bytes en lugar de %3</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>completo</translation>
    </message>
    <message>
        <source>found as %1, complete, and renamed back</source>
        <translation>encontrado como %1, completo, y se le ha devuelto su nombre</translation>
    </message>
    <message>
        <source>found as %1, complete, but not renamed back, as a file of its name came</source>
        <translation>encontrado como %1, completo, pero no se le ha devuelto su nombre, porque ha aparecido un archivo con ese nombre</translation>
    </message>
    <message>
        <source>found as %1, complete</source>
        <translation>encontrado como %1, completo</translation>
    </message>
    <message>
        <source>%1; the set does not protect it, so it cannot be repaired</source>
        <translation>%1; el conjunto no lo protege, así que no se puede reparar</translation>
    </message>
    <message>
        <source>%1; these recovery slices cannot rebuild it</source>
        <translation>%1; estos bloques de recuperación no pueden reconstruirlo</translation>
    </message>
    <message>
        <source>%1; repaired, but a file %2 came meanwhile and was left as it was</source>
        <translation>%1; reparado, pero mientras tanto ha aparecido un archivo %2 y se ha dejado tal como estaba</translation>
    </message>
    <message>
        <source>%1; the repaired file did not match its MD5, so %2 was left as it was</source>
        <translation>%1; el archivo reparado no coincidía con su MD5, así que %2 se ha dejado tal como estaba</translation>
    </message>
    <message>
        <source>%1: repaired</source>
        <translation>%1: reparado</translation>
    </message>
    <message>
        <source>%1, %2 recovery slice found</source>
        <translation>%1, %2 bloque de recuperación encontrado</translation>
    </message>
    <message>
        <source>%1, %2 recovery slices found</source>
        <translation>%1, %2 bloques de recuperación encontrados</translation>
    </message>
    <message>
        <source>needs %1 more recovery slice</source>
        <translation>se necesita %1 bloque de recuperación más</translation>
    </message>
    <message>
        <source>needs %1 more recovery slices</source>
        <translation>se necesitan %1 bloques de recuperación más</translation>
    </message>
    <message>
        <source>more than the %1 slices one repair can rebuild</source>
        <translation>más de los %1 bloques que puede reconstruir una reparación</translation>
    </message>
    <message>
        <source>%1: all %2 files complete</source>
        <translation>%1: los %2 archivos están completos</translation>
    </message>
    <message>
        <source>%1: every file found, not every one in place</source>
        <translation>%1: se han encontrado todos los archivos, pero no todos están en su sitio</translation>
    </message>
    <message>
        <source>can be repaired</source>
        <translation>se puede reparar</translation>
    </message>
    <message>
        <source>these recovery slices cannot rebuild the damage</source>
        <translation>estos bloques de recuperación no pueden reconstruir la parte dañada</translation>
    </message>
    <message>
        <source>repaired</source>
        <translation>reparado</translation>
    </message>
    <message>
        <source>not every file could be repaired</source>
        <translation>no se han podido reparar todos los archivos</translation>
    </message>
    <message>
        <source>%1: %2: %3</source>
        <translation>%1: %2: %3</translation>
    </message>
    <message>
        <source>%1: verified by its recovery set</source>
        <translation>%1: verificado por su conjunto de recuperación</translation>
    </message>
    <message>
        <source>%1: found as %2, complete: can be renamed back</source>
        <translation>%1: encontrado como %2, completo: se le puede devolver su nombre</translation>
    </message>
    <message>
        <source>%1: removed, the same as %2</source>
        <translation>%1: eliminado, es igual que %2</translation>
    </message>
    <message>
        <source>%1: renamed to %2</source>
        <translation>%1: renombrado como %2</translation>
    </message>
    <message>
        <source>%1: %2 leaves the folder; not extracted</source>
        <translation>%1: %2 sale de la carpeta; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is an absolute path; not extracted</source>
        <translation>%1: %2 es una ruta absoluta; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 has no name; not extracted</source>
        <translation>%1: %2 no tiene nombre; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is a device; not extracted</source>
        <translation>%1: %2 es un dispositivo; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is a FIFO; not extracted</source>
        <translation>%1: %2 es un FIFO; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is a socket; not extracted</source>
        <translation>%1: %2 es un socket; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is of a type Quarlin does not know; not extracted</source>
        <translation>%1: %2 es de un tipo que Quarlin no conoce; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is a symbolic link to %3, which may lead out of the folder; not extracted</source>
        <translation>%1: %2 es un enlace simbólico a %3, que puede llevar fuera de la carpeta; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is a hard link to %3, which was not extracted; not extracted</source>
        <translation>%1: %2 es un enlace duro a %3, que no se ha extraído; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 goes through %3, a symbolic link; not extracted</source>
        <translation>%1: %2 pasa por %3, un enlace simbólico; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 goes through %3, which is not a folder; not extracted</source>
        <translation>%1: %2 pasa por %3, que no es una carpeta; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is already extracted as a folder; not extracted</source>
        <translation>%1: %2 ya se ha extraído como carpeta; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 is already extracted, not as a folder; not extracted</source>
        <translation>%1: %2 ya se ha extraído, pero no como carpeta; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: an entry&apos;s name cannot be read; not extracted</source>
        <translation>%1: no se puede leer el nombre de una entrada; no se ha extraído</translation>
    </message>
    <message>
        <source>%1: %2 was setuid; extracted without it</source>
        <translation>%1: %2 era setuid; se ha extraído sin ese bit</translation>
    </message>
    <message>
        <source>%1: %2 was setgid; extracted without it</source>
        <translation>%1: %2 era setgid; se ha extraído sin ese bit</translation>
    </message>
    <message>
        <source>%1: %2 was setuid and setgid; extracted without them</source>
        <translation>%1: %2 era setuid y setgid; se ha extraído sin esos bits</translation>
    </message>
    <message>
        <source>%1: no volume to extract</source>
        <translation>%1: no hay ningún volumen que extraer</translation>
    </message>
    <message>
        <source>%1: encrypted; Quarlin cannot unpack it</source>
        <translation>%1: cifrado; Quarlin no puede extraerlo</translation>
    </message>
    <message>
        <source>%1: encrypted, and no password given opens it</source>
        <translation>%1: cifrado, y ninguna de las contraseñas dadas lo abre</translation>
    </message>
    <message>
        <source>%1 is damaged: repair first</source>
        <translation>%1 está dañado: hay que repararlo primero</translation>
    </message>
    <message>
        <source>%1 is missing: repair first</source>
        <translation>%1 falta: hay que repararlo primero</translation>
    </message>
    <message>
        <source>%1: not extracted: stopped at your request</source>
        <translation>%1: no se ha extraído: detenido a petición suya</translation>
    </message>
    <message>
        <source>%1: the archives were kept, as not every entry was extracted</source>
        <translation>%1: se han conservado los archivos comprimidos, porque no se han extraído todas las entradas</translation>
    </message>
    <message>
        <source>%1: the archives and their recovery files were removed</source>
        <translation>%1: se han eliminado los archivos comprimidos y sus archivos de recuperación</translation>
    </message>
    <message>
        <source>%1: the name %2 cannot be a file&apos;s; extracted as %3</source>
        <translation>%1: el nombre %2 no puede ser el de un archivo; extraído como %3</translation>
    </message>
    <message>
        <source>%1: the name %2 is too long for a file; extracted as %3</source>
        <translation>%1: el nombre %2 es demasiado largo para un archivo; extraído como %3</translation>
    </message>
    <message>
        <source>%1: %2 would take %3 bytes, more than %4 times the archive&apos;s size; stopped</source>
        <translation>%1: %2 ocuparía %3 bytes, más de %4 veces el tamaño del archivo comprimido; detenido</translation>
    </message>
    <message>
        <source>%1: %2 would take more than %3 bytes, %4 times the archive&apos;s size; stopped</source>
        <translation>%1: %2 ocuparía más de %3 bytes, %4 veces el tamaño del archivo comprimido; detenido</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 bytes, and the disk has %4 free; stopped</source>
        <translation>%1: %2 necesita %3 bytes, y el disco tiene %4 libres; detenido</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 bytes, more than a file can hold on this disk; stopped</source>
        <translation>%1: %2 necesita %3 bytes, más de los que puede contener un archivo en este disco; detenido</translation>
    </message>
    <message>
        <source>%1: cannot write %2: %3; nothing extracted</source>
        <translation>%1: no se puede escribir %2: %3; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: the archive cannot be read; nothing extracted</source>
        <translation>%1: no se puede leer el archivo comprimido; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: %2; nothing extracted</source>
        <translation>%1: %2; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: a volume cannot be read: %2; nothing extracted</source>
        <translation>%1: un volumen no se puede leer: %2; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: cannot read a volume: %2; nothing extracted</source>
        <translation>%1: no se puede leer un volumen: %2; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: %2 cannot be read: %3; nothing extracted</source>
        <translation>%1: %2 no se puede leer: %3; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: %2 cannot be read: it is not a regular file; nothing extracted</source>
        <translation>%1: %2 no se puede leer: no es un archivo normal; no se ha extraído nada</translation>
    </message>
    <message>
        <source>%1: cannot make a folder in %2: %3</source>
        <translation>%1: no se puede crear una carpeta en %2: %3</translation>
    </message>
    <message>
        <source>%1: %2 more volumes are missing</source>
        <translation>%1: faltan %2 volúmenes más</translation>
    </message>
    <message>
        <source>%1: %2 file extracted in %3</source>
        <translation>%1: %2 archivo extraído en %3</translation>
    </message>
    <message>
        <source>%1: %2 files extracted in %3</source>
        <translation>%1: %2 archivos extraídos en %3</translation>
    </message>
    <message>
        <source>%1: could not remove %2: %3</source>
        <translation>%1: no se ha podido eliminar %2: %3</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>es una carpeta</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>it is in use by another program</source>
        <translation>otro programa lo está usando</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>es un enlace simbólico</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>el nombre está vacío</translation>
    </message>
    <message>
        <source>it is the input file</source>
        <translation>es el archivo de entrada</translation>
    </message>
    <message>
        <source>another file has taken its place</source>
        <translation>otro archivo ha ocupado su lugar</translation>
    </message>
    <message>
        <source>every name like it is taken</source>
        <translation>todos los nombres parecidos están ocupados</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>ha cambiado mientras se leía</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>No se puede abrir el archivo %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>No se puede leer %1: %2</translation>
    </message>
    <message>
        <source>Cannot copy %1 into %2: %3</source>
        <translation>No se puede copiar %1 en %2: %3</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>No se puede crear el archivo %1: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>No se puede escribir el archivo %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a valid integer value</source>
        <translation>%1 no es un valor entero válido</translation>
    </message>
    <message>
        <source>%1 (%2 in %3, line %4)</source>
        <translation>%1 (%2 en %3, línea %4)</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>Índice de lista fuera de límites (%1)</translation>
    </message>
    <message>
        <source>yEnc header without name: %1</source>
        <translation>Cabecera yEnc sin nombre: %1</translation>
    </message>
    <message>
        <source>yEnc part line without begin: %1</source>
        <translation>Línea de parte yEnc sin inicio: %1</translation>
    </message>
    <message>
        <source>%1 is not a valid begin position</source>
        <translation>%1 no es una posición de inicio válida</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>No se ha podido abrir %1: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>No se ha podido leer %1: %2</translation>
    </message>
    <message>
        <source>Could not position in %1: %2</source>
        <translation>No se ha podido cambiar de posición en %1: %2</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>No se ha podido escribir %1: %2</translation>
    </message>
    <message>
        <source>Could not create %1: %2</source>
        <translation>No se ha podido crear %1: %2</translation>
    </message>
    <message>
        <source>Could not remove %1: %2</source>
        <translation>No se ha podido eliminar %1: %2</translation>
    </message>
    <message>
        <source>Could not copy %1 to %2: %3</source>
        <translation>No se ha podido copiar %1 a %2: %3</translation>
    </message>
    <message>
        <source>Could not rename %1 to %2: %3</source>
        <translation>No se ha podido renombrar %1 como %2: %3</translation>
    </message>
    <message>
        <source>%1 was repaired, but the folder %2 could not be written: %3</source>
        <translation>%1 se ha reparado, pero no se ha podido escribir la carpeta %2: %3</translation>
    </message>
    <message>
        <source>Not enough memory to repair</source>
        <translation>No hay memoria suficiente para reparar</translation>
    </message>
    <message>
        <source>These recovery slices cannot rebuild the missing slices</source>
        <translation>Estos bloques de recuperación no pueden reconstruir los bloques que faltan</translation>
    </message>
    <message>
        <source>its recovery set cannot rebuild it</source>
        <translation>su conjunto de recuperación no puede reconstruirlo</translation>
    </message>
    <message>
        <source>the repair did not match, so it was left as it was</source>
        <translation>la reparación no coincidió, y se dejó como estaba</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>dañado</translation>
    </message>
    <message>
        <source>verified by its recovery set</source>
        <translation>verificado por su conjunto de recuperación</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>verificado</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>no comprobado</translation>
    </message>
    <message>
        <source>%1 of %2 parts damaged</source>
        <translation>%1 de %2 partes dañadas</translation>
    </message>
    <message>
        <source>cannot be repaired</source>
        <translation>no se puede reparar</translation>
    </message>
    <message>
        <source>and %1 more file</source>
        <translation>y %1 archivo más</translation>
    </message>
    <message>
        <source>and %1 more files</source>
        <translation>y %1 archivos más</translation>
    </message>
    <message>
        <source>Could not list the folder %1: %2</source>
        <translation>No se ha podido listar la carpeta %1: %2</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <source>Obre com a només lectura</source>
        <translation>Abrir como solo lectura</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Quarlin v%1</source>
        <translation>Quarlin v%1</translation>
    </message>
    <message>
        <source>Decodificador yEnc</source>
        <translation>Decodificador yEnc</translation>
    </message>
    <message>
        <source>Fitxers .txt i .ntx</source>
        <translation>Archivos .txt y .ntx</translation>
    </message>
    <message>
        <source>&amp;Decodificar fitxer(s)</source>
        <translation>&amp;Decodificar archivo(s)</translation>
    </message>
    <message>
        <source>Fitxers de text (*.txt, *.ntx)</source>
        <translation>Archivos de texto (*.txt, *.ntx)</translation>
    </message>
    <message>
        <source>Tots els fitxers</source>
        <translation>Todos los archivos</translation>
    </message>
    <message>
        <source>Stopped at your request in %1</source>
        <translation>Detenido a petición suya en %1</translation>
    </message>
    <message>
        <source>Not decoded: %1</source>
        <translation>Sin decodificar: %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot take new files: %2.
Choose another folder for the files of this run?</source>
        <translation>La carpeta %1 no admite archivos nuevos: %2.
¿Desea elegir otra carpeta para los archivos de esta decodificación?</translation>
    </message>
    <message>
        <source>Choose a folder…</source>
        <translation>Elegir una carpeta…</translation>
    </message>
    <message>
        <source>Choose a folder for the decoded files</source>
        <translation>Elija una carpeta para los archivos decodificados</translation>
    </message>
    <message>
        <source>Stop extracting? Nothing is left half-done.</source>
        <translation>¿Detener la extracción? No queda nada a medias.</translation>
    </message>
    <message>
        <source>Stop decoding? The section being written is finished first, and the files are completed as they stand.</source>
        <translation>¿Detener la decodificación? Primero se termina la sección que se está escribiendo y los archivos se completan tal como están.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 y %2 más</translation>
    </message>
    <message>
        <source>%1 written in %2</source>
        <translation>%1 escrito en %2</translation>
    </message>
    <message>
        <source>%1 and %2 more written in %3</source>
        <translation>%1 y %2 más escritos en %3</translation>
    </message>
    <message>
        <source>%1: %2 file extracted in %3</source>
        <translation>%1: %2 archivo extraído en %3</translation>
    </message>
    <message>
        <source>%1: %2 files extracted in %3</source>
        <translation>%1: %2 archivos extraídos en %3</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no hay datos yEnc</translation>
    </message>
    <message>
        <source>%1: ready to extract</source>
        <translation>%1: listo para extraer</translation>
    </message>
    <message>
        <source>&amp;Reparar</source>
        <translation>&amp;Reparar</translation>
    </message>
    <message>
        <source>&amp;Extreure</source>
        <translation>E&amp;xtraer</translation>
    </message>
    <message>
        <source>Reparar</source>
        <translation>Reparar</translation>
    </message>
    <message>
        <source>The password was wrong. %1 is encrypted. Password:</source>
        <translation>La contraseña era incorrecta. %1 está cifrado. Contraseña:</translation>
    </message>
    <message>
        <source>%1 is encrypted. Password:</source>
        <translation>%1 está cifrado. Contraseña:</translation>
    </message>
    <message>
        <source>Voleu extreure els arxius, cadascun en una carpeta al seu costat?</source>
        <translation>¿Desea extraer los archivos comprimidos, cada uno en una carpeta a su lado?</translation>
    </message>
    <message>
        <source>Esborra els arxius i els fitxers de recuperació després</source>
        <translation>Eliminar después los archivos comprimidos y los de recuperación</translation>
    </message>
    <message>
        <source>Extreure</source>
        <translation>Extraer</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
</context>
<context>
    <name>TNotifier</name>
    <message>
        <source>Obre la carpeta</source>
        <translation>Abrir la carpeta</translation>
    </message>
</context>
</TS>
