<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ca_ES">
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
        <translation>Ús: quarlin-decode [--quiet] [-o DIR] [--repair] [--unpack] FITXER...
Descodifica les seccions yEnc de cada FITXER de text, en ordre, en fitxers al seu costat.
Un FITXER - o /dev/stdin llegeix l&apos;entrada estàndard, i /dev/fd/N el descriptor N;
els seus fitxers van a la carpeta actual.
Escriu una línia per secció: el seu fitxer de sortida, i després ok o què hi ha malament; i
&quot;FITXER: no hi ha dades yEnc&quot; per a un FITXER que no en té. Després comprova els fitxers escrits
amb els conjunts de recuperació PAR2 del seu costat, una línia per fitxer d&apos;un conjunt, i posa
amb el nom del conjunt un fitxer descodificat que el conjunt anomena d&apos;una altra manera.

  -q, --quiet    escriu només el que va malament
  -o, --output-dir=DIR
                 escriu els fitxers a la carpeta DIR
      --repair   repara els fitxers danyats d&apos;un conjunt que els pot reparar tots
      --unpack   extreu cada conjunt d&apos;arxius (RAR, 7z, zip, tar, .001 ...) els volums del qual
                 ha escrit la descodificació i estan tots sans, en una carpeta nova amb el seu nom
      --unpack-dir=DIR
                 crea aquestes carpetes a DIR en lloc de al costat de cada conjunt
      --password-file=FITXER
                 la contrasenya d&apos;un arxiu xifrat és la primera línia de FITXER;
                 sense això, es demana al terminal, sense mostrar el que s&apos;escriu
      --remove-archives
                 esborra els volums d&apos;un conjunt i els seus fitxers de recuperació un cop extret
  -h, --help     escriu aquesta ajuda
      --version  escriu la versió
  --             pren cada argument que ve després com a FITXER

Les opcions poden venir després dels FITXERS; les curtes es poden ajuntar (-qo DIR, -oDIR), i
les llargues escurçar mentre cap altra no comenci igual (--out=DIR).

Estat de sortida: 0 quan cada secció ha passat les comprovacions o no tenia res a comprovar, o el
seu fitxer l&apos;ha verificat o reparat el seu conjunt de recuperació, i amb --unpack s&apos;ha extret cada
conjunt; 1 quan hi ha dades danyades o que falten, o un conjunt no s&apos;ha pogut extreure sencer; 2
quan un FITXER no s&apos;ha pogut descodificar (els altres sí).
</translation>
    </message>
    <message>
        <source>cannot write to the standard output</source>
        <translation>no es pot escriure a la sortida estàndard</translation>
    </message>
    <message>
        <source>option --unpack-dir needs a folder</source>
        <translation>l&apos;opció --unpack-dir necessita una carpeta</translation>
    </message>
    <message>
        <source>option --password-file needs a file</source>
        <translation>l&apos;opció --password-file necessita un fitxer</translation>
    </message>
    <message>
        <source>option --output-dir needs a folder</source>
        <translation>l&apos;opció --output-dir necessita una carpeta</translation>
    </message>
    <message>
        <source>option -o needs a folder</source>
        <translation>l&apos;opció -o necessita una carpeta</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opció desconeguda %1</translation>
    </message>
    <message>
        <source>option --%1 takes no value</source>
        <translation>l&apos;opció --%1 no admet cap valor</translation>
    </message>
    <message>
        <source>cannot use %1 as the output folder: %2</source>
        <translation>no es pot fer servir %1 com a carpeta de sortida: %2</translation>
    </message>
    <message>
        <source>cannot use %1 as the folder to unpack into: %2</source>
        <translation>no es pot fer servir %1 com a carpeta on extreure: %2</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>és buit</translation>
    </message>
    <message>
        <source>cannot read the password from %1: %2</source>
        <translation>no es pot llegir la contrasenya de %1: %2</translation>
    </message>
    <message>
        <source>%1: no yEnc data</source>
        <translation>%1: no hi ha dades yEnc</translation>
    </message>
    <message>
        <source>The password was wrong. Password for %1: </source>
        <translation>La contrasenya era incorrecta. Contrasenya de %1: </translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>Contrasenya de %1: </translation>
    </message>
</context>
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
    <message>
        <source>recovery set %1</source>
        <translation>conjunt de recuperació %1</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 no es pot fer servir: %2</translation>
    </message>
    <message>
        <source>the packet at offset %1 is cut off by the end of the file; it is not used</source>
        <translation>el paquet a la posició %1 queda tallat pel final del fitxer; no es fa servir</translation>
    </message>
    <message>
        <source>the packet at offset %1 is longer than the rest of the file; it is not used</source>
        <translation>el paquet a la posició %1 és més llarg que la resta del fitxer; no es fa servir</translation>
    </message>
    <message>
        <source>the packet at offset %1 has a length that is not a multiple of 4 of at least 64 bytes; it is not used</source>
        <translation>el paquet a la posició %1 té una longitud que no és un múltiple de 4 d&apos;almenys 64 bytes; no es fa servir</translation>
    </message>
    <message>
        <source>the packet at offset %1 is longer than any such packet can be; it is not used</source>
        <translation>el paquet a la posició %1 és més llarg del que pot ser cap paquet del seu tipus; no es fa servir</translation>
    </message>
    <message>
        <source>the packet at offset %1 does not match its MD5; it is not used</source>
        <translation>el paquet a la posició %1 no coincideix amb el seu MD5; no es fa servir</translation>
    </message>
    <message>
        <source>%1 damaged packets in all</source>
        <translation>%1 paquets danyats en total</translation>
    </message>
    <message>
        <source>its main packet is missing</source>
        <translation>falta el seu paquet principal</translation>
    </message>
    <message>
        <source>its main packet does not give the set&apos;s ID</source>
        <translation>el seu paquet principal no dona l&apos;identificador del conjunt</translation>
    </message>
    <message>
        <source>its main packet has a wrong length</source>
        <translation>el seu paquet principal té una longitud incorrecta</translation>
    </message>
    <message>
        <source>its slice size %1 is not a multiple of 4 from 4 to %2</source>
        <translation>la seva mida de bloc, %1, no és un múltiple de 4 entre 4 i %2</translation>
    </message>
    <message>
        <source>its main packet lists fewer files than it counts</source>
        <translation>el seu paquet principal llista menys fitxers dels que en compta</translation>
    </message>
    <message>
        <source>its main packet lists a file twice</source>
        <translation>el seu paquet principal llista un fitxer dues vegades</translation>
    </message>
    <message>
        <source>the description of its file %1 is missing</source>
        <translation>falta la descripció del seu fitxer %1</translation>
    </message>
    <message>
        <source>a file description is too short</source>
        <translation>una descripció de fitxer és massa curta</translation>
    </message>
    <message>
        <source>a file description does not give its file&apos;s ID</source>
        <translation>una descripció de fitxer no dona l&apos;identificador del seu fitxer</translation>
    </message>
    <message>
        <source>it names a file %1 that would not stay in its folder</source>
        <translation>anomena un fitxer %1 que no quedaria dins la seva carpeta</translation>
    </message>
    <message>
        <source>it names the file %1 twice</source>
        <translation>anomena el fitxer %1 dues vegades</translation>
    </message>
    <message>
        <source>it gives %1 the impossible length %2</source>
        <translation>dona a %1 la longitud impossible %2</translation>
    </message>
    <message>
        <source>it has more than %1 input slices</source>
        <translation>té més de %1 blocs d&apos;entrada</translation>
    </message>
    <message>
        <source>another set names the same files</source>
        <translation>un altre conjunt anomena els mateixos fitxers</translation>
    </message>
    <message>
        <source>slice checksums for a file it does not list; not used</source>
        <translation>sumes de verificació de blocs d&apos;un fitxer que no llista; no es fan servir</translation>
    </message>
    <message>
        <source>a description for a file it does not list; not used</source>
        <translation>una descripció d&apos;un fitxer que no llista; no es fa servir</translation>
    </message>
    <message>
        <source>the description of its unprotected file %1 is missing; it is not checked</source>
        <translation>falta la descripció del seu fitxer no protegit %1; no es comprova</translation>
    </message>
    <message>
        <source>the slice checksums of %1 do not fit its length; it is checked whole</source>
        <translation>les sumes de verificació dels blocs de %1 no s&apos;ajusten a la seva longitud; es comprova sencer</translation>
    </message>
    <message>
        <source>the slice checksums of %1 are missing; it is checked whole</source>
        <translation>falten les sumes de verificació dels blocs de %1; es comprova sencer</translation>
    </message>
    <message>
        <source>a recovery slice is not as long as its slice size; not used</source>
        <translation>un bloc de recuperació no té la longitud de la mida de bloc; no es fa servir</translation>
    </message>
    <message>
        <source>the recovery exponent %1 is out of range; not used</source>
        <translation>l&apos;exponent de recuperació %1 és fora de l&apos;interval; no es fa servir</translation>
    </message>
    <message>
        <source>the recovery exponent %1 comes more than once; one is used</source>
        <translation>l&apos;exponent de recuperació %1 apareix més d&apos;una vegada; se&apos;n fa servir un</translation>
    </message>
    <message>
        <source>the folder holds %1 recovery sets; each is checked on its own</source>
        <translation>la carpeta conté %1 conjunts de recuperació; cadascun es comprova per separat</translation>
    </message>
    <message>
        <source>no recovery set found</source>
        <translation>no s&apos;ha trobat cap conjunt de recuperació</translation>
    </message>
    <message>
        <source>%1 of %2 slices damaged</source>
        <translation>%1 de %2 blocs danyats</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>falta</translation>
    </message>
    <message>
        <source>does not match its MD5</source>
        <translation>no coincideix amb el seu MD5</translation>
    </message>
    <message>
        <source>found as %1, %2</source>
        <translation>trobat com a %1, %2</translation>
    </message>
    <message>
        <source>%1, %2 bytes long instead of %3</source>
        <translation>%1, de %2 bytes en lloc de %3</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>complet</translation>
    </message>
    <message>
        <source>found as %1, complete, and renamed back</source>
        <translation>trobat com a %1, complet, i se li ha retornat el nom</translation>
    </message>
    <message>
        <source>found as %1, complete, but not renamed back, as a file of its name came</source>
        <translation>trobat com a %1, complet, però no se li ha retornat el nom, perquè ha aparegut un fitxer amb aquest nom</translation>
    </message>
    <message>
        <source>found as %1, complete</source>
        <translation>trobat com a %1, complet</translation>
    </message>
    <message>
        <source>%1; the set does not protect it, so it cannot be repaired</source>
        <translation>%1; el conjunt no el protegeix, així que no es pot reparar</translation>
    </message>
    <message>
        <source>%1; these recovery slices cannot rebuild it</source>
        <translation>%1; aquests blocs de recuperació no el poden reconstruir</translation>
    </message>
    <message>
        <source>%1; repaired, but a file %2 came meanwhile and was left as it was</source>
        <translation>%1; reparat, però mentrestant ha aparegut un fitxer %2 i s&apos;ha deixat tal com era</translation>
    </message>
    <message>
        <source>%1; the repaired file did not match its MD5, so %2 was left as it was</source>
        <translation>%1; el fitxer reparat no coincidia amb el seu MD5, així que %2 s&apos;ha deixat tal com era</translation>
    </message>
    <message>
        <source>%1: repaired</source>
        <translation>%1: reparat</translation>
    </message>
    <message>
        <source>%1, %2 recovery slice found</source>
        <translation>%1, %2 bloc de recuperació trobat</translation>
    </message>
    <message>
        <source>%1, %2 recovery slices found</source>
        <translation>%1, %2 blocs de recuperació trobats</translation>
    </message>
    <message>
        <source>needs %1 more recovery slice</source>
        <translation>cal %1 bloc de recuperació més</translation>
    </message>
    <message>
        <source>needs %1 more recovery slices</source>
        <translation>calen %1 blocs de recuperació més</translation>
    </message>
    <message>
        <source>more than the %1 slices one repair can rebuild</source>
        <translation>més dels %1 blocs que pot reconstruir una reparació</translation>
    </message>
    <message>
        <source>%1: all %2 files complete</source>
        <translation>%1: els %2 fitxers estan complets</translation>
    </message>
    <message>
        <source>%1: every file found, not every one in place</source>
        <translation>%1: s&apos;han trobat tots els fitxers, però no tots són al seu lloc</translation>
    </message>
    <message>
        <source>can be repaired</source>
        <translation>es pot reparar</translation>
    </message>
    <message>
        <source>these recovery slices cannot rebuild the damage</source>
        <translation>aquests blocs de recuperació no poden reconstruir la part danyada</translation>
    </message>
    <message>
        <source>repaired</source>
        <translation>reparat</translation>
    </message>
    <message>
        <source>not every file could be repaired</source>
        <translation>no s&apos;han pogut reparar tots els fitxers</translation>
    </message>
    <message>
        <source>%1: %2: %3</source>
        <translation>%1: %2: %3</translation>
    </message>
    <message>
        <source>%1: verified by its recovery set</source>
        <translation>%1: verificat pel seu conjunt de recuperació</translation>
    </message>
    <message>
        <source>%1: found as %2, complete: can be renamed back</source>
        <translation>%1: trobat com a %2, complet: se li pot retornar el nom</translation>
    </message>
    <message>
        <source>%1: removed, the same as %2</source>
        <translation>%1: esborrat, és igual que %2</translation>
    </message>
    <message>
        <source>%1: renamed to %2</source>
        <translation>%1: reanomenat com a %2</translation>
    </message>
    <message>
        <source>%1: %2 leaves the folder; not extracted</source>
        <translation>%1: %2 surt de la carpeta; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is an absolute path; not extracted</source>
        <translation>%1: %2 és un camí absolut; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 has no name; not extracted</source>
        <translation>%1: %2 no té nom; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is a device; not extracted</source>
        <translation>%1: %2 és un dispositiu; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is a FIFO; not extracted</source>
        <translation>%1: %2 és un FIFO; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is a socket; not extracted</source>
        <translation>%1: %2 és un sòcol; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is of a type Quarlin does not know; not extracted</source>
        <translation>%1: %2 és d&apos;un tipus que Quarlin no coneix; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is a symbolic link to %3, which may lead out of the folder; not extracted</source>
        <translation>%1: %2 és un enllaç simbòlic a %3, que pot portar fora de la carpeta; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is a hard link to %3, which was not extracted; not extracted</source>
        <translation>%1: %2 és un enllaç dur a %3, que no s&apos;ha extret; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 goes through %3, a symbolic link; not extracted</source>
        <translation>%1: %2 passa per %3, un enllaç simbòlic; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 goes through %3, which is not a folder; not extracted</source>
        <translation>%1: %2 passa per %3, que no és una carpeta; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is already extracted as a folder; not extracted</source>
        <translation>%1: %2 ja s&apos;ha extret com a carpeta; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 is already extracted, not as a folder; not extracted</source>
        <translation>%1: %2 ja s&apos;ha extret, però no com a carpeta; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: an entry&apos;s name cannot be read; not extracted</source>
        <translation>%1: no es pot llegir el nom d&apos;una entrada; no s&apos;ha extret</translation>
    </message>
    <message>
        <source>%1: %2 was setuid; extracted without it</source>
        <translation>%1: %2 era setuid; s&apos;ha extret sense aquest bit</translation>
    </message>
    <message>
        <source>%1: %2 was setgid; extracted without it</source>
        <translation>%1: %2 era setgid; s&apos;ha extret sense aquest bit</translation>
    </message>
    <message>
        <source>%1: %2 was setuid and setgid; extracted without them</source>
        <translation>%1: %2 era setuid i setgid; s&apos;ha extret sense aquests bits</translation>
    </message>
    <message>
        <source>%1: no volume to extract</source>
        <translation>%1: no hi ha cap volum per extreure</translation>
    </message>
    <message>
        <source>%1: encrypted; Quarlin cannot unpack it</source>
        <translation>%1: xifrat; Quarlin no el pot extreure</translation>
    </message>
    <message>
        <source>%1: encrypted, and no password given opens it</source>
        <translation>%1: xifrat, i cap de les contrasenyes donades no l&apos;obre</translation>
    </message>
    <message>
        <source>%1 is damaged: repair first</source>
        <translation>%1 està danyat: cal reparar-lo primer</translation>
    </message>
    <message>
        <source>%1 is missing: repair first</source>
        <translation>%1 falta: cal reparar-lo primer</translation>
    </message>
    <message>
        <source>%1: not extracted: stopped at your request</source>
        <translation>%1: no s&apos;ha extret: aturat a petició vostra</translation>
    </message>
    <message>
        <source>%1: the archives were kept, as not every entry was extracted</source>
        <translation>%1: s&apos;han conservat els arxius, perquè no s&apos;han extret totes les entrades</translation>
    </message>
    <message>
        <source>%1: the archives and their recovery files were removed</source>
        <translation>%1: s&apos;han esborrat els arxius i els seus fitxers de recuperació</translation>
    </message>
    <message>
        <source>%1: the name %2 cannot be a file&apos;s; extracted as %3</source>
        <translation>%1: el nom %2 no pot ser el d&apos;un fitxer; extret com a %3</translation>
    </message>
    <message>
        <source>%1: the name %2 is too long for a file; extracted as %3</source>
        <translation>%1: el nom %2 és massa llarg per a un fitxer; extret com a %3</translation>
    </message>
    <message>
        <source>%1: %2 would take %3 bytes, more than %4 times the archive&apos;s size; stopped</source>
        <translation>%1: %2 ocuparia %3 bytes, més de %4 vegades la mida de l&apos;arxiu; aturat</translation>
    </message>
    <message>
        <source>%1: %2 would take more than %3 bytes, %4 times the archive&apos;s size; stopped</source>
        <translation>%1: %2 ocuparia més de %3 bytes, %4 vegades la mida de l&apos;arxiu; aturat</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 bytes, and the disk has %4 free; stopped</source>
        <translation>%1: %2 necessita %3 bytes, i el disc en té %4 de lliures; aturat</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 bytes, more than a file can hold on this disk; stopped</source>
        <translation>%1: %2 necessita %3 bytes, més dels que pot contenir un fitxer en aquest disc; aturat</translation>
    </message>
    <message>
        <source>%1: cannot write %2: %3; nothing extracted</source>
        <translation>%1: no es pot escriure %2: %3; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: the archive cannot be read; nothing extracted</source>
        <translation>%1: no es pot llegir l&apos;arxiu; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: %2; nothing extracted</source>
        <translation>%1: %2; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: a volume cannot be read: %2; nothing extracted</source>
        <translation>%1: un volum no es pot llegir: %2; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: cannot read a volume: %2; nothing extracted</source>
        <translation>%1: no es pot llegir un volum: %2; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: %2 cannot be read: %3; nothing extracted</source>
        <translation>%1: %2 no es pot llegir: %3; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: %2 cannot be read: it is not a regular file; nothing extracted</source>
        <translation>%1: %2 no es pot llegir: no és un fitxer normal; no s&apos;ha extret res</translation>
    </message>
    <message>
        <source>%1: cannot make a folder in %2: %3</source>
        <translation>%1: no es pot crear una carpeta a %2: %3</translation>
    </message>
    <message>
        <source>%1: %2 more volumes are missing</source>
        <translation>%1: falten %2 volums més</translation>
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
        <source>%1: could not remove %2: %3</source>
        <translation>%1: no s&apos;ha pogut esborrar %2: %3</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>és una carpeta</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>no és un fitxer normal</translation>
    </message>
    <message>
        <source>it is in use by another program</source>
        <translation>un altre programa l&apos;està fent servir</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>és un enllaç simbòlic</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>el nom és buit</translation>
    </message>
    <message>
        <source>it is the input file</source>
        <translation>és el fitxer d&apos;entrada</translation>
    </message>
    <message>
        <source>another file has taken its place</source>
        <translation>un altre fitxer n&apos;ha ocupat el lloc</translation>
    </message>
    <message>
        <source>every name like it is taken</source>
        <translation>tots els noms semblants estan ocupats</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>ha canviat mentre es llegia</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>No es pot obrir el fitxer %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>No es pot llegir %1: %2</translation>
    </message>
    <message>
        <source>Cannot copy %1 into %2: %3</source>
        <translation>No es pot copiar %1 a %2: %3</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>No es pot crear el fitxer %1: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>No es pot escriure el fitxer %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a valid integer value</source>
        <translation>%1 no és un valor enter vàlid</translation>
    </message>
    <message>
        <source>%1 (%2 in %3, line %4)</source>
        <translation>%1 (%2 a %3, línia %4)</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>Índex de llista fora de límits (%1)</translation>
    </message>
    <message>
        <source>yEnc header without name: %1</source>
        <translation>Capçalera yEnc sense nom: %1</translation>
    </message>
    <message>
        <source>yEnc part line without begin: %1</source>
        <translation>Línia de part yEnc sense inici: %1</translation>
    </message>
    <message>
        <source>%1 is not a valid begin position</source>
        <translation>%1 no és una posició d&apos;inici vàlida</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>No s&apos;ha pogut obrir %1: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>No s&apos;ha pogut llegir %1: %2</translation>
    </message>
    <message>
        <source>Could not position in %1: %2</source>
        <translation>No s&apos;ha pogut canviar de posició a %1: %2</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>No s&apos;ha pogut escriure %1: %2</translation>
    </message>
    <message>
        <source>Could not create %1: %2</source>
        <translation>No s&apos;ha pogut crear %1: %2</translation>
    </message>
    <message>
        <source>Could not remove %1: %2</source>
        <translation>No s&apos;ha pogut esborrar %1: %2</translation>
    </message>
    <message>
        <source>Could not copy %1 to %2: %3</source>
        <translation>No s&apos;ha pogut copiar %1 a %2: %3</translation>
    </message>
    <message>
        <source>Could not rename %1 to %2: %3</source>
        <translation>No s&apos;ha pogut reanomenar %1 com a %2: %3</translation>
    </message>
    <message>
        <source>%1 was repaired, but the folder %2 could not be written: %3</source>
        <translation>%1 s&apos;ha reparat, però no s&apos;ha pogut escriure la carpeta %2: %3</translation>
    </message>
    <message>
        <source>Not enough memory to repair</source>
        <translation>No hi ha prou memòria per reparar</translation>
    </message>
    <message>
        <source>These recovery slices cannot rebuild the missing slices</source>
        <translation>Aquests blocs de recuperació no poden reconstruir els blocs que falten</translation>
    </message>
    <message>
        <source>its recovery set cannot rebuild it</source>
        <translation>el seu conjunt de recuperació no el pot refer</translation>
    </message>
    <message>
        <source>the repair did not match, so it was left as it was</source>
        <translation>la reparació no ha coincidit, i s&apos;ha deixat com estava</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>danyat</translation>
    </message>
    <message>
        <source>verified by its recovery set</source>
        <translation>verificat pel seu conjunt de recuperació</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>verificat</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>no comprovat</translation>
    </message>
    <message>
        <source>%1 of %2 parts damaged</source>
        <translation>%1 de %2 parts danyades</translation>
    </message>
    <message>
        <source>cannot be repaired</source>
        <translation>no es pot reparar</translation>
    </message>
    <message>
        <source>and %1 more file</source>
        <translation>i %1 fitxer més</translation>
    </message>
    <message>
        <source>and %1 more files</source>
        <translation>i %1 fitxers més</translation>
    </message>
    <message>
        <source>Could not list the folder %1: %2</source>
        <translation>No s&apos;ha pogut llistar la carpeta %1: %2</translation>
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
