<?xml version="1.0" encoding="UTF-8"?>
<!--
  SCSI defect list, physical (cylinder, head, sector) format: the drive, which list and how
  many defects it holds, then one table row per defect.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>Defects - <xsl:value-of select="@model"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Tahoma, sans-serif; font-size: 13px; margin: 16px; color: #000000; background: #FFFFFF; }
          h1 { font-size: 18px; margin: 0 0 4px 0; }
          .drive { color: #444444; margin-bottom: 10px; }
          .drive span { margin-right: 18px; }
          .summary { padding: 6px 10px; border: 1px solid #999999; background: #F2F5FA; margin: 8px 0 12px 0; font-weight: bold; }
          .summary.empty { background: #E6F4EA; border-color: #4CAF50; }
          table { border-collapse: collapse; }
          th { text-align: right; border-bottom: 2px solid #555555; padding: 4px 10px; font-size: 12px; }
          td { border-bottom: 1px solid #DDDDDD; padding: 3px 10px; }
          td.num { text-align: right; font-family: "DejaVu Sans Mono", Consolas, monospace; }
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
        <xsl:choose>
          <xsl:when test="count(DEFECTS/Record) = 0">
            <div class="summary empty">&#10004; <xsl:value-of select="@list"/>: no defects listed.</div>
          </xsl:when>
          <xsl:otherwise>
            <div class="summary"><xsl:value-of select="@list"/>: <xsl:value-of select="count(DEFECTS/Record)"/> defect(s), physical (cylinder, head, sector) format.</div>
          </xsl:otherwise>
        </xsl:choose>
        <xsl:if test="DEFECTS/@reported">
          <div class="summary">The drive names <xsl:value-of select="DEFECTS/@reported"/> defects; its reply holds the first <xsl:value-of select="count(DEFECTS/Record)"/>.</div>
        </xsl:if>
        <xsl:if test="DEFECTS/Record">
          <table>
            <tr><th>#</th><th class="num">Cylinder</th><th class="num">Head</th><th class="num">Sector</th></tr>
            <xsl:for-each select="DEFECTS/Record">
              <tr><td class="num"><xsl:value-of select="@Num"/></td><td class="num"><xsl:value-of select="@Cylinder"/></td><td class="num"><xsl:value-of select="@Head"/></td><td class="num"><xsl:value-of select="@Sector"/></td></tr>
            </xsl:for-each>
          </table>
        </xsl:if>
        <p class="drive"><xsl:value-of select="@app"/></p>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
