<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+Alt+F9</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>New (Ctrl/⌘ + N)</source>
        <translation>Neu (Strg/⌘ + Alt + F9)</translation>
    </message>
    <message>
        <source>Paste the clipboard contents to the exact same location they were when copied.</source>
        <translation>Fügt die Zwischenablage an derselben Stelle ein.</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Lasersteuerung</translation>
    </message>
    <message>
        <source>Save cut file</source>
        <translation>Schnittdatei speichern</translation>
    </message>
</context>
</TS>
