<?xml version="1.0" encoding="UTF-8"?>
<!--
  SCSI identity: the drive, then what its mode pages say, in two groups: the
  geometry and cache layout, and the cache and error-recovery switches. Each
  switch gets a symbol, so enabled ones stand out on a black-and-white print too.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>Identity - <xsl:value-of select="@model"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Tahoma, sans-serif; font-size: 13px; margin: 16px; color: #000000; background: #FFFFFF; }
          h1 { font-size: 18px; margin: 0 0 4px 0; }
          h2 { font-size: 15px; margin: 16px 0 6px 0; }
          .drive { color: #444444; margin-bottom: 10px; }
          .drive span { margin-right: 18px; }
          .summary { padding: 6px 10px; border: 1px solid #999999; background: #F2F5FA; margin: 8px 0; }
          table { border-collapse: collapse; }
          td { border-bottom: 1px solid #DDDDDD; padding: 3px 10px 3px 6px; }
          td.name { min-width: 260px; }
          .Enabled { color: #1B5E20; font-weight: bold; }
          .Disabled, .NotReported { color: #757575; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="@model"/></h1>
        <div class="drive">
          <span>Serial: <xsl:value-of select="@serial"/></span>
          <span>Firmware: <xsl:value-of select="@firmware"/></span>
          <span>Sectors: <xsl:value-of select="@LBA"/></span>
          <span>Read: <xsl:value-of select="@time"/></span>
        </div>
        <div class="summary">
          SCSI disk, <xsl:value-of select="ID/Main[@Name='Logical Sector Size']/@Value"/> logical sectors,
          <xsl:choose>
            <xsl:when test="ID/Main[@Name='RPM']/@Value = 'Not Reported'">rotation not reported</xsl:when>
            <xsl:when test="ID/Main[@Name='RPM']/@Value = '1'">solid-state media</xsl:when>
            <xsl:when test="ID/Main[@Name='RPM']/@Value = '0'">rotation not reported</xsl:when>
            <xsl:otherwise><xsl:value-of select="ID/Main[@Name='RPM']/@Value"/> rpm</xsl:otherwise>
          </xsl:choose>;
          write cache <xsl:value-of select="translate(ID/Feature[@Name='Write Cache']/@Value, 'ED', 'ed')"/>.
        </div>
        <h2>Drive</h2>
        <table><xsl:apply-templates select="ID/Main"/></table>
        <h2>Cache and error recovery</h2>
        <table><xsl:apply-templates select="ID/Feature"/></table>
        <p class="drive"><xsl:value-of select="@app"/></p>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="ID/*">
    <tr>
      <td class="name"><xsl:value-of select="@Name"/></td>
      <td class="{translate(@Value, ' ', '')}">
        <xsl:choose>
          <xsl:when test="@Value = 'Enabled'">&#10004; </xsl:when>
          <xsl:when test="@Value = 'Disabled'">&#8211; </xsl:when>
        </xsl:choose>
        <xsl:value-of select="@Value"/>
      </td>
    </tr>
  </xsl:template>
</xsl:stylesheet>
