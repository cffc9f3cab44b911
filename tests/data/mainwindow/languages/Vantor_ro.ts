<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ro">
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Recent Projects</source>
        <comment>recent project files menu item name</comment>
        <translation>&amp;Proiecte recente</translation>
    </message>
</context>
</TS>
