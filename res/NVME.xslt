<?xml version="1.0" encoding="UTF-8"?>
<!--
  NVMe health: the drive, a one-line verdict from the report's own Verdict,
  then one row per field of the health log and the identity features. The
  look is the SMART report's; a state shows as a coloured marker with a
  symbol beside it, so it still reads on a black-and-white print.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>NVMe health - <xsl:value-of select="@model"/></title>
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
          td.raw { font-family: "DejaVu Sans Mono", Consolas, monospace; }
          tr.Yellow td { background: #FFF8D6; }
          tr.Red td { background: #FDE2E1; }
          .marker { display: inline-block; min-width: 64px; font-weight: bold; }
          .marker.Yellow { color: #8A6D00; }
          .marker.Red { color: #B71C1C; }
          h2 { font-size: 15px; margin: 18px 0 6px 0; }
          table.features { width: auto; }
          @media print { tr.Yellow td, tr.Red td, .verdict { -webkit-print-color-adjust: exact; } }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="@model"/></h1>
        <div class="drive">
          <span>Serial: <xsl:value-of select="@serial"/></span>
          <span>Firmware: <xsl:value-of select="@firmware"/></span>
          <span>Sectors: <xsl:value-of select="@LBA"/></span>
          <span>NVMe solid-state drive</span>
          <span>Read: <xsl:value-of select="@time"/></span>
        </div>
        <xsl:apply-templates select="NVME/@Verdict"/>
        <table class="attributes">
          <tr><th>Health information</th><th>Value</th><th>State</th></tr>
          <xsl:apply-templates select="NVME/Property"/>
        </table>
        <xsl:apply-templates select="Identity"/>
        <p class="drive"><xsl:value-of select="@app"/></p>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="@Verdict[.='red']">
    <div class="verdict red">&#10006; Failing: the drive reports a critical warning, spare below its threshold or its rated endurance used up. Back up the data now.</div>
  </xsl:template>
  <xsl:template match="@Verdict[.='yellow']">
    <div class="verdict yellow">&#9888; Watch: the drive is close to its rated endurance.</div>
  </xsl:template>
  <xsl:template match="@Verdict">
    <div class="verdict good">&#10004; Good: no critical warning, spare and wear within limits.</div>
  </xsl:template>

  <xsl:template match="Property">
    <tr class="{@Image}">
      <td><xsl:value-of select="@Name"/></td>
      <td class="raw"><xsl:value-of select="@Value"/></td>
      <td><xsl:apply-templates select="@Image"/></td>
    </tr>
  </xsl:template>

  <xsl:template match="@Image[.='Yellow']"><span class="marker Yellow">&#9888; Yellow</span></xsl:template>
  <xsl:template match="@Image[.='Red']"><span class="marker Red">&#10006; Red</span></xsl:template>

  <xsl:template match="Identity">
    <h2>Drive features</h2>
    <table class="features">
      <xsl:for-each select="Feature">
        <tr><td><xsl:value-of select="@Name"/></td><td><xsl:value-of select="@Value"/></td></tr>
      </xsl:for-each>
    </table>
  </xsl:template>
</xsl:stylesheet>
