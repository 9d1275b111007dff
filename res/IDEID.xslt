<?xml version="1.0" encoding="UTF-8"?>
<!--
  ATA identity: the drive, then what it declares, in three groups: the basic
  facts, the transfer modes and the features. Each value word gets a symbol,
  so supported and enabled features stand out on a black-and-white print too.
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
          .Enabled, .Selected { color: #1B5E20; font-weight: bold; }
          .Supported, .Yes { color: #1B5E20; }
          .NotSupported, .No, .Disabled, .NotReported { color: #757575; }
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
          <xsl:value-of select="ID/Main[@Name='Interface']/@Value"/>
          <xsl:if test="ID/Main[@Name='Interface']"> drive, </xsl:if>
          <xsl:value-of select="ID/Main[@Name='Physical Sector Size']/@Value"/> physical sectors,
          <xsl:choose>
            <xsl:when test="ID/Main[@Name='RPM']/@Value = 'Solid State Media'">solid-state media</xsl:when>
            <xsl:when test="ID/Main[@Name='RPM']/@Value = 'Not Reported'">rotation not reported</xsl:when>
            <xsl:otherwise><xsl:value-of select="ID/Main[@Name='RPM']/@Value"/> rpm</xsl:otherwise>
          </xsl:choose>;
          <xsl:value-of select="count(ID/Feature[@Value='Supported' or @Value='Enabled'])"/> features supported,
          <xsl:value-of select="count(ID/Feature[@Value='Enabled'])"/> enabled.
        </div>
        <h2>Drive</h2>
        <table><xsl:apply-templates select="ID/Main"/></table>
        <h2>Transfer modes</h2>
        <table><xsl:apply-templates select="ID/DMA | ID/PIO"/></table>
        <h2>Features</h2>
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
          <xsl:when test="@Value = 'Enabled' or @Value = 'Selected'">&#10004;&#10004; </xsl:when>
          <xsl:when test="@Value = 'Supported' or @Value = 'Yes'">&#10004; </xsl:when>
          <xsl:when test="@Value = 'Not Supported' or @Value = 'No'">&#8211; </xsl:when>
        </xsl:choose>
        <xsl:value-of select="@Value"/>
      </td>
    </tr>
  </xsl:template>
</xsl:stylesheet>
