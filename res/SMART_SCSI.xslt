<?xml version="1.0" encoding="UTF-8"?>
<!--
  SCSI log pages: the drive, a one-line verdict, then one table row per log
  parameter, grouped by page. A marked row shows a coloured marker with a
  symbol beside it, so it still reads on a black-and-white print.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="reds" select="count(/KelvoraReport/SMART/Property[@Image='Red'])"/>
  <xsl:variable name="yellows" select="count(/KelvoraReport/SMART/Property[@Image='Yellow'])"/>

  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>SCSI log pages - <xsl:value-of select="@model"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Tahoma, sans-serif; font-size: 13px; margin: 16px; color: #000000; background: #FFFFFF; }
          h1 { font-size: 18px; margin: 0 0 4px 0; }
          .drive { color: #444444; margin-bottom: 10px; }
          .drive span { margin-right: 18px; }
          .verdict { padding: 6px 10px; margin: 8px 0 12px 0; border: 1px solid #999999; font-weight: bold; }
          .verdict.good { background: #E6F4EA; border-color: #4CAF50; }
          .verdict.yellow { background: #FFF8D6; border-color: #E0B000; }
          .verdict.red { background: #FDE2E1; border-color: #D32F2F; }
          table { border-collapse: collapse; width: 100%; }
          th { text-align: left; border-bottom: 2px solid #555555; padding: 4px 6px; font-size: 12px; }
          td { border-bottom: 1px solid #DDDDDD; padding: 3px 6px; white-space: nowrap; }
          td.num, th.num { text-align: right; font-family: "DejaVu Sans Mono", Consolas, monospace; }
          tr.first td { border-top: 2px solid #AAAAAA; }
          tr.Yellow td { background: #FFF8D6; }
          tr.Red td { background: #FDE2E1; }
          .marker { display: inline-block; min-width: 64px; font-weight: bold; }
          .marker.Yellow { color: #8A6D00; }
          .marker.Red { color: #B71C1C; }
          @media print { tr.Yellow td, tr.Red td, .verdict { -webkit-print-color-adjust: exact; } }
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
        <xsl:call-template name="verdict"/>
        <table class="parameters">
          <tr>
            <th class="num">Page</th><th class="num">Parameter</th><th>Description</th><th class="num">Value</th><th>State</th>
          </tr>
          <xsl:apply-templates select="SMART/Property"/>
        </table>
        <p class="drive"><xsl:value-of select="@app"/></p>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="verdict">
    <xsl:choose>
      <xsl:when test="count(SMART/Property) = 0">
        <div class="verdict">The drive lists no log page with parameters.</div>
      </xsl:when>
      <xsl:when test="$reds &gt; 0">
        <div class="verdict red">&#10006; Failing: <xsl:value-of select="$reds"/> parameter(s) past their limit.</div>
      </xsl:when>
      <xsl:when test="$yellows &gt; 0">
        <div class="verdict yellow">&#9888; Watch: <xsl:value-of select="$yellows"/> parameter(s) worth a look.</div>
      </xsl:when>
      <xsl:otherwise>
        <div class="verdict good">&#10004; Good: no parameter needs attention.</div>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="Property">
    <tr class="{@Image}">
      <xsl:if test="not(preceding-sibling::Property[1]/@Page = @Page)">
        <xsl:attribute name="class">first <xsl:value-of select="@Image"/></xsl:attribute>
      </xsl:if>
      <td class="num"><xsl:value-of select="@Page"/></td>
      <td class="num"><xsl:value-of select="@Param"/></td>
      <td><xsl:value-of select="normalize-space(@Description)"/></td>
      <td class="num"><xsl:value-of select="@Value"/></td>
      <td><xsl:apply-templates select="@Image"/></td>
    </tr>
  </xsl:template>

  <xsl:template match="@Image[.='Yellow']"><span class="marker Yellow">&#9888; Yellow</span></xsl:template>
  <xsl:template match="@Image[.='Red']"><span class="marker Red">&#10006; Red</span></xsl:template>
</xsl:stylesheet>
