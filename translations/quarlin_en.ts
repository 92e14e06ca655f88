<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Report</name>
    <message>
        <source>more than %1 part of at most %2 bytes hold</source>
        <translation>more than %1 part of at most %2 bytes hold</translation>
    </message>
    <message>
        <source>more than %1 parts of at most %2 bytes hold</source>
        <translation>more than %1 parts of at most %2 bytes hold</translation>
    </message>
    <message>
        <source>%1–%2</source>
        <translation>%1–%2</translation>
    </message>
    <message>
        <source>byte %1 of %2 is missing</source>
        <translation>byte %1 of %2 is missing</translation>
    </message>
    <message>
        <source>bytes %1 of %2 are missing</source>
        <translation>bytes %1 of %2 are missing</translation>
    </message>
    <message>
        <source>part %1 of %2</source>
        <translation>part %1 of %2</translation>
    </message>
    <message>
        <source>parts %1 of %2</source>
        <translation>parts %1 of %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>the trailer is missing: the article is cut off</source>
        <translation>the trailer is missing: the article is cut off</translation>
    </message>
    <message>
        <source>the trailer&apos;s size %1 is unreadable</source>
        <translation>the trailer&apos;s size %1 is unreadable</translation>
    </message>
    <message>
        <source>size is %1 bytes, the trailer says %2</source>
        <translation>size is %1 bytes, the trailer says %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 %1 is unreadable</source>
        <translation>the trailer&apos;s CRC-32 %1 is unreadable</translation>
    </message>
    <message>
        <source>CRC-32 is %1, the trailer says %2</source>
        <translation>CRC-32 is %1, the trailer says %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 of the whole file %1 is unreadable</source>
        <translation>the trailer&apos;s CRC-32 of the whole file %1 is unreadable</translation>
    </message>
    <message>
        <source>the part line&apos;s end %1 is unreadable</source>
        <translation>the part line&apos;s end %1 is unreadable</translation>
    </message>
    <message>
        <source>it ends at byte %1, the part line says %2</source>
        <translation>it ends at byte %1, the part line says %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, the header says %2</source>
        <translation>size is %1 bytes, the header says %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, %2</source>
        <translation>size is %1 bytes, %2</translation>
    </message>
    <message>
        <source>CRC-32 of the whole file is %1, the trailer says %2</source>
        <translation>CRC-32 of the whole file is %1, the trailer says %2</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 byte written</source>
        <translation>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 byte written</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 bytes written</source>
        <translation>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 bytes written</translation>
    </message>
    <message>
        <source>the name %1 cannot be a file&apos;s; written as %2</source>
        <translation>the name %1 cannot be a file&apos;s; written as %2</translation>
    </message>
    <message>
        <source>the name %1 is too long for a file; written as %2</source>
        <translation>the name %1 is too long for a file; written as %2</translation>
    </message>
    <message>
        <source>%1 already exists; written as %2</source>
        <translation>%1 already exists; written as %2</translation>
    </message>
    <message>
        <source>it replaces another copy the file held</source>
        <translation>it replaces another copy the file held</translation>
    </message>
    <message>
        <source>it replaces the damaged copy from %1</source>
        <translation>it replaces the damaged copy from %1</translation>
    </message>
    <message>
        <source>not written: the file holds a sound copy of these bytes</source>
        <translation>not written: the file holds a sound copy of these bytes</translation>
    </message>
    <message>
        <source>NNTP dot-stuffing was undone (raw capture)</source>
        <translation>NNTP dot-stuffing was undone (raw capture)</translation>
    </message>
    <message>
        <source>written with NNTP&apos;s dots taken off, unproven: as they stand, its lines would write over bytes past its end</source>
        <translation>written with NNTP&apos;s dots taken off, unproven: as they stand, its lines would write over bytes past its end</translation>
    </message>
    <message>
        <source>%1, part %2</source>
        <translation>%1, part %2</translation>
    </message>
    <message>
        <source>%1, from %2</source>
        <translation>%1, from %2</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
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
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <source>Obre com a només lectura</source>
        <translation>Open read-only</translation>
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
        <translation>yEnc decoder</translation>
    </message>
    <message>
        <source>Fitxers .txt i .ntx</source>
        <translation>.txt and .ntx files</translation>
    </message>
    <message>
        <source>&amp;Decodificar fitxer(s)</source>
        <translation>&amp;Decode file(s)</translation>
    </message>
    <message>
        <source>Fitxers de text (*.txt, *.ntx)</source>
        <translation>Text files (*.txt, *.ntx)</translation>
    </message>
    <message>
        <source>Tots els fitxers</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Stopped at your request in %1</source>
        <translation>Stopped at your request in %1</translation>
    </message>
    <message>
        <source>Not decoded: %1</source>
        <translation>Not decoded: %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot take new files: %2.
Choose another folder for the files of this run?</source>
        <translation>The folder %1 cannot take new files: %2.
Choose another folder for the files of this run?</translation>
    </message>
    <message>
        <source>Choose a folder…</source>
        <translation>Choose a folder…</translation>
    </message>
    <message>
        <source>Choose a folder for the decoded files</source>
        <translation>Choose a folder for the decoded files</translation>
    </message>
    <message>
        <source>Stop extracting? Nothing is left half-done.</source>
        <translation>Stop extracting? Nothing is left half-done.</translation>
    </message>
    <message>
        <source>Stop decoding? The section being written is finished first, and the files are completed as they stand.</source>
        <translation>Stop decoding? The section being written is finished first, and the files are completed as they stand.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>%1 written in %2</source>
        <translation>%1 written in %2</translation>
    </message>
    <message>
        <source>%1 and %2 more written in %3</source>
        <translation>%1 and %2 more written in %3</translation>
    </message>
    <message>
        <source>%1: %2 file extracted in %3</source>
        <translation>%1: %2 file extracted in %3</translation>
    </message>
    <message>
        <source>%1: %2 files extracted in %3</source>
        <translation>%1: %2 files extracted in %3</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no yEnc data</translation>
    </message>
    <message>
        <source>%1: ready to extract</source>
        <translation>%1: ready to extract</translation>
    </message>
    <message>
        <source>&amp;Reparar</source>
        <translation>&amp;Repair</translation>
    </message>
    <message>
        <source>&amp;Extreure</source>
        <translation>&amp;Extract</translation>
    </message>
    <message>
        <source>Reparar</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>The password was wrong. %1 is encrypted. Password:</source>
        <translation>The password was wrong. %1 is encrypted. Password:</translation>
    </message>
    <message>
        <source>%1 is encrypted. Password:</source>
        <translation>%1 is encrypted. Password:</translation>
    </message>
    <message>
        <source>Voleu extreure els arxius, cadascun en una carpeta al seu costat?</source>
        <translation>Extract the archives, each into a folder beside it?</translation>
    </message>
    <message>
        <source>Esborra els arxius i els fitxers de recuperació després</source>
        <translation>Remove the archives and their recovery files afterwards</translation>
    </message>
    <message>
        <source>Extreure</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
</context>
<context>
    <name>TNotifier</name>
    <message>
        <source>Obre la carpeta</source>
        <translation>Open the folder</translation>
    </message>
</context>
</TS>
