<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Notice</name>
    <message numerus="yes">
        <source>%1 items are in %2&apos;s Trash: the space comes back when %2 empties it.</source>
        <translation>
            <numerusform>%1 item is in %2&apos;s Trash: the space comes back when %2 empties it.</numerusform>
            <numerusform>%1 items are in %2&apos;s Trash: the space comes back when %2 empties it.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SizeFormat</name>
    <message numerus="yes">
        <source>%1 items</source>
        <translation>
            <numerusform>%1 item</numerusform>
            <numerusform>%1 items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %1 items to the Trash?</source>
        <translation>
            <numerusform>Move %1 item to the Trash?</numerusform>
            <numerusform>Move %1 items to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 items couldn&apos;t be moved to the Trash</source>
        <translation>
            <numerusform>%1 item couldn&apos;t be moved to the Trash</numerusform>
            <numerusform>%1 items couldn&apos;t be moved to the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 items couldn&apos;t be put back</source>
        <translation>
            <numerusform>%1 item couldn&apos;t be put back</numerusform>
            <numerusform>%1 items couldn&apos;t be put back</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 small items</source>
        <translation>
            <numerusform>%1 small item</numerusform>
            <numerusform>%1 small items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 more small items</source>
        <translation>
            <numerusform>%1 more small item</numerusform>
            <numerusform>%1 more small items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 items stayed where they were</source>
        <translation>
            <numerusform>%1 item stayed where it was</numerusform>
            <numerusform>%1 items stayed where they were</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 folders couldn&apos;t be read</source>
        <translation>
            <numerusform>%1 folder couldn&apos;t be read</numerusform>
            <numerusform>%1 folders couldn&apos;t be read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>hollowmere::ReportModel</name>
    <message numerus="yes">
        <source>%1 system items go to your Trash.</source>
        <translation>
            <numerusform>%1 system item goes to your Trash.</numerusform>
            <numerusform>%1 system items go to your Trash.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>hollowmere::SpaceSummary</name>
    <message numerus="yes">
        <source>%1 snapshots</source>
        <translation>
            <numerusform>%1 snapshot</numerusform>
            <numerusform>%1 snapshots</numerusform>
        </translation>
    </message>
</context>
</TS>
