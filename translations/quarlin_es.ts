<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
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
