<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ca_ES">
<context>
    <name>Report</name>
    <message>
        <source>more than %1 part of at most %2 bytes hold</source>
        <translation>més del que cap en %1 part de com a molt %2 bytes</translation>
    </message>
    <message>
        <source>more than %1 parts of at most %2 bytes hold</source>
        <translation>més del que caben en %1 parts de com a molt %2 bytes</translation>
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
        <translation>falten els bytes %1 de %2</translation>
    </message>
    <message>
        <source>part %1 of %2</source>
        <translation>part %1 de %2</translation>
    </message>
    <message>
        <source>parts %1 of %2</source>
        <translation>parts %1 de %2</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 i %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 i %2 més</translation>
    </message>
    <message>
        <source>the trailer is missing: the article is cut off</source>
        <translation>falta la línia final: l&apos;article està tallat</translation>
    </message>
    <message>
        <source>the trailer&apos;s size %1 is unreadable</source>
        <translation>la mida %1 de la línia final és il·legible</translation>
    </message>
    <message>
        <source>size is %1 bytes, the trailer says %2</source>
        <translation>la mida és de %1 bytes, la línia final diu %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 %1 is unreadable</source>
        <translation>el CRC-32 %1 de la línia final és il·legible</translation>
    </message>
    <message>
        <source>CRC-32 is %1, the trailer says %2</source>
        <translation>el CRC-32 és %1, la línia final diu %2</translation>
    </message>
    <message>
        <source>the trailer&apos;s CRC-32 of the whole file %1 is unreadable</source>
        <translation>el CRC-32 del fitxer sencer %1 de la línia final és il·legible</translation>
    </message>
    <message>
        <source>the part line&apos;s end %1 is unreadable</source>
        <translation>el final %1 de la línia de part és il·legible</translation>
    </message>
    <message>
        <source>it ends at byte %1, the part line says %2</source>
        <translation>acaba al byte %1, la línia de part diu %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, the header says %2</source>
        <translation>la mida és de %1 bytes, la capçalera diu %2</translation>
    </message>
    <message>
        <source>size is %1 bytes, %2</source>
        <translation>la mida és de %1 bytes, %2</translation>
    </message>
    <message>
        <source>CRC-32 of the whole file is %1, the trailer says %2</source>
        <translation>el CRC-32 del fitxer sencer és %1, la línia final diu %2</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 byte written</source>
        <translation>no s&apos;ha pogut reservar al disc la mida declarada de %1 bytes; el fitxer conté el %2 byte escrit</translation>
    </message>
    <message>
        <source>the declared size of %1 bytes could not be reserved on the disk; the file holds the %2 bytes written</source>
        <translation>no s&apos;ha pogut reservar al disc la mida declarada de %1 bytes; el fitxer conté els %2 bytes escrits</translation>
    </message>
    <message>
        <source>the name %1 cannot be a file&apos;s; written as %2</source>
        <translation>el nom %1 no pot ser el d&apos;un fitxer; escrit com a %2</translation>
    </message>
    <message>
        <source>the name %1 is too long for a file; written as %2</source>
        <translation>el nom %1 és massa llarg per a un fitxer; escrit com a %2</translation>
    </message>
    <message>
        <source>%1 already exists; written as %2</source>
        <translation>%1 ja existeix; escrit com a %2</translation>
    </message>
    <message>
        <source>it replaces another copy the file held</source>
        <translation>substitueix una altra còpia que tenia el fitxer</translation>
    </message>
    <message>
        <source>it replaces the damaged copy from %1</source>
        <translation>substitueix la còpia danyada de %1</translation>
    </message>
    <message>
        <source>not written: the file holds a sound copy of these bytes</source>
        <translation>no s&apos;ha escrit: el fitxer ja té una còpia sana d&apos;aquests bytes</translation>
    </message>
    <message>
        <source>NNTP dot-stuffing was undone (raw capture)</source>
        <translation>s&apos;han tret els punts que hi afegeix NNTP (captura en brut)</translation>
    </message>
    <message>
        <source>written with NNTP&apos;s dots taken off, unproven: as they stand, its lines would write over bytes past its end</source>
        <translation>escrit sense els punts d&apos;NNTP, sense prova: tal com són, les seves línies escriurien sobre bytes més enllà del seu final</translation>
    </message>
    <message>
        <source>%1, part %2</source>
        <translation>%1, part %2</translation>
    </message>
    <message>
        <source>%1, from %2</source>
        <translation>%1, de %2</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>correcte</translation>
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
        <translation>Error desconegut</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <source>Obre com a només lectura</source>
        <translation>Obre com a només lectura</translation>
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
        <translation>Fitxers .txt i .ntx</translation>
    </message>
    <message>
        <source>&amp;Decodificar fitxer(s)</source>
        <translation>&amp;Decodificar fitxer(s)</translation>
    </message>
    <message>
        <source>Fitxers de text (*.txt, *.ntx)</source>
        <translation>Fitxers de text (*.txt, *.ntx)</translation>
    </message>
    <message>
        <source>Tots els fitxers</source>
        <translation>Tots els fitxers</translation>
    </message>
    <message>
        <source>Stopped at your request in %1</source>
        <translation>Aturat a petició vostra a %1</translation>
    </message>
    <message>
        <source>Not decoded: %1</source>
        <translation>Sense decodificar: %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot take new files: %2.
Choose another folder for the files of this run?</source>
        <translation>La carpeta %1 no admet fitxers nous: %2.
Voleu triar una altra carpeta per als fitxers d&apos;aquesta decodificació?</translation>
    </message>
    <message>
        <source>Choose a folder…</source>
        <translation>Tria una carpeta…</translation>
    </message>
    <message>
        <source>Choose a folder for the decoded files</source>
        <translation>Trieu una carpeta per als fitxers decodificats</translation>
    </message>
    <message>
        <source>Stop extracting? Nothing is left half-done.</source>
        <translation>Voleu aturar l&apos;extracció? No queda res a mitges.</translation>
    </message>
    <message>
        <source>Stop decoding? The section being written is finished first, and the files are completed as they stand.</source>
        <translation>Voleu aturar la decodificació? Primer s&apos;acaba la secció que s&apos;està escrivint, i els fitxers es completen tal com estan.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 i %2 més</translation>
    </message>
    <message>
        <source>%1 written in %2</source>
        <translation>%1 escrit a %2</translation>
    </message>
    <message>
        <source>%1 and %2 more written in %3</source>
        <translation>%1 i %2 més escrits a %3</translation>
    </message>
    <message>
        <source>%1: %2 file extracted in %3</source>
        <translation>%1: %2 fitxer extret a %3</translation>
    </message>
    <message>
        <source>%1: %2 files extracted in %3</source>
        <translation>%1: %2 fitxers extrets a %3</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no hi ha dades yEnc</translation>
    </message>
    <message>
        <source>%1: ready to extract</source>
        <translation>%1: a punt per extreure</translation>
    </message>
    <message>
        <source>&amp;Reparar</source>
        <translation>&amp;Reparar</translation>
    </message>
    <message>
        <source>&amp;Extreure</source>
        <translation>&amp;Extreure</translation>
    </message>
    <message>
        <source>Reparar</source>
        <translation>Reparar</translation>
    </message>
    <message>
        <source>The password was wrong. %1 is encrypted. Password:</source>
        <translation>La contrasenya era incorrecta. %1 està xifrat. Contrasenya:</translation>
    </message>
    <message>
        <source>%1 is encrypted. Password:</source>
        <translation>%1 està xifrat. Contrasenya:</translation>
    </message>
    <message>
        <source>Voleu extreure els arxius, cadascun en una carpeta al seu costat?</source>
        <translation>Voleu extreure els arxius, cadascun en una carpeta al seu costat?</translation>
    </message>
    <message>
        <source>Esborra els arxius i els fitxers de recuperació després</source>
        <translation>Esborra els arxius i els fitxers de recuperació després</translation>
    </message>
    <message>
        <source>Extreure</source>
        <translation>Extreure</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>i %1 més</translation>
    </message>
</context>
<context>
    <name>TNotifier</name>
    <message>
        <source>Obre la carpeta</source>
        <translation>Obre la carpeta</translation>
    </message>
</context>
</TS>
