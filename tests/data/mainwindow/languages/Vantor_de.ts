<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Recent Projects</source>
        <comment>recent project files menu item name</comment>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
</context>
</TS>
